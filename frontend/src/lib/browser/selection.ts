/** Selection rules of the file views: click, modifier keys, rubber band, drag start. */

export interface Modifiers {
  shiftKey: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
}

/** Shift, Command or Control: each toggles one entry (there is no range selection). */
export function togglesSelection(m: Modifiers): boolean {
  return m.shiftKey || m.metaKey || m.ctrlKey;
}

/** The selection after a click on `path`: toggled with a modifier, else that path alone. */
export function selectAfterClick(selection: ReadonlySet<string>, path: string, m: Modifiers): Set<string> {
  if (!togglesSelection(m)) return new Set([path]);
  const next = new Set(selection);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return next;
}

/** A plain click on a folder (desktop layout) also opens it. */
export function clickOpens(isDir: boolean, m: Modifiers): boolean {
  return isDir && !togglesSelection(m);
}

/** Dragged paths: the whole selection when the dragged entry is in it, else that entry alone. */
export function dragPaths(selection: ReadonlySet<string>, path: string): string[] {
  return selection.has(path) ? [...selection] : [path];
}

/** Drawn selected: in the selection, or touched by the rubber band being dragged. */
export function isShownSelected(path: string, selection: ReadonlySet<string>, marqueeSet: ReadonlySet<string> | null): boolean {
  return selection.has(path) || (marqueeSet !== null && marqueeSet.has(path));
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The rectangle spanned by two points. */
export function spanRect(a: Point, b: Point): Rect {
  return {
    left: Math.min(a.x, b.x),
    top: Math.min(a.y, b.y),
    width: Math.abs(a.x - b.x),
    height: Math.abs(a.y - b.y),
  };
}

/** The band starts only once the pointer is 4 px or more away on either axis. */
export const MARQUEE_THRESHOLD = 4;

export function beyondThreshold(start: Point, p: Point): boolean {
  return Math.abs(p.x - start.x) >= MARQUEE_THRESHOLD || Math.abs(p.y - start.y) >= MARQUEE_THRESHOLD;
}

/** True when the two boxes share an area of positive size. */
export function overlaps(a: Rect, b: Rect): boolean {
  const w = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const h = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  return w > 0 && h > 0;
}

/** Paths of the boxes that the band overlaps. */
export function marqueeHits(band: Rect, boxes: Iterable<{ path: string; rect: Rect }>): Set<string> {
  const hits = new Set<string>();
  for (const b of boxes) if (overlaps(band, b.rect)) hits.add(b.path);
  return hits;
}

/** The selection when the band is released: the base together with what it touched. */
export function selectionAfterMarquee(base: ReadonlySet<string>, hits: ReadonlySet<string>): Set<string> {
  return new Set([...base, ...hits]);
}

/** Elements on which a press does not start a rubber band. */
export const MARQUEE_EXCLUDED = '.zq-list-row, .zq-grid-item, .zq-tree-item, .zq-list-header, .zq-col-resize, button, input, a';

/** True when a press on `target` may start a rubber band (the view's background). */
export function startsMarquee(target: EventTarget | null): boolean {
  const el = target as Element | null;
  if (!el || typeof el.closest !== 'function') return false;
  return el.closest(MARQUEE_EXCLUDED) === null;
}
