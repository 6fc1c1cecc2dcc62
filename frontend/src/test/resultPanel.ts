/** Where an element of a result screen sits: in the fixed header, in the scrolling body, elsewhere, or nowhere. */
export type PanelPlace = 'head' | 'body' | 'outside' | 'missing';

function placeOf(el: Element): PanelPlace {
  const head = el.closest('.zq-result-head');
  const body = el.closest('.zq-result-body');
  const inPanel = (part: Element | null) => part?.parentElement?.classList.contains('zq-result-panel') === true;
  if (head && !body && inPanel(head)) return 'head';
  if (body && !head && inPanel(body)) return 'body';
  return 'outside';
}

/** The place of what each selector finds in `root`; every match of one selector must share it. */
export function panelPlaces(root: ParentNode, selectors: readonly string[]): Record<string, PanelPlace | 'mixed'> {
  return Object.fromEntries(
    selectors.map((selector) => {
      const places = new Set([...root.querySelectorAll(selector)].map(placeOf));
      if (places.size === 0) return [selector, 'missing'];
      return [selector, places.size === 1 ? [...places][0] : 'mixed'];
    }),
  );
}

/** What `panelPlaces` should find: the back button, the title and `head` in the header, `body` in the body. */
export function expectedPlaces(head: readonly string[], body: readonly string[]): Record<string, PanelPlace> {
  return Object.fromEntries([
    ...['.zq-result-back', '.zq-result-title', ...head].map((s) => [s, 'head' as const]),
    ...body.map((s) => [s, 'body' as const]),
  ]);
}
