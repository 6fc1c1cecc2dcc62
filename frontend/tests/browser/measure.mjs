// Measurements that the layout scripts run inside the page: what runs past its box or the
// window, and which tappable controls are smaller than a finger. Each function runs in the
// page (`page.evaluate(fn, arg)`), so it uses nothing from outside its own body.

/**
 * What runs past its box in the page: the page itself wider than the window, texts cut
 * off by a box that hides its overflow without an ellipsis or running past the window's
 * right edge outside any sideways-scrolling area, and the toolbar's controls (icon buttons
 * included) outside the window or cut by a box that hides its overflow.
 */
export function layoutProblems() {
  const problems = [];
  const vw = window.innerWidth;
  if (document.documentElement.scrollWidth > vw + 1) problems.push(`page ${document.documentElement.scrollWidth} wide in ${vw}`);
  const describe = (el) => `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 40)}"`;
  const scrollsSideways = (el) => {
    for (let a = el.parentElement; a; a = a.parentElement) {
      const o = getComputedStyle(a).overflowX;
      if (o === 'auto' || o === 'scroll') return true;
    }
    return false;
  };
  for (const el of document.querySelectorAll('.zq-app *')) {
    const ownText = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!ownText) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none') continue;
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    // Text kept for screen readers only (a 1-pixel box clipped to nothing) is meant to be clipped.
    if (style.clip === 'rect(0px, 0px, 0px, 0px)' && box.width <= 1) continue;
    const hides = style.overflowX === 'hidden' || style.overflowX === 'clip';
    if (hides && style.textOverflow !== 'ellipsis' && el.scrollWidth > el.clientWidth + 1) problems.push(`clipped ${describe(el)}`);
    if (box.right > vw + 1 && !scrollsSideways(el)) problems.push(`past the edge ${describe(el)} at ${Math.round(box.right)}`);
  }
  const controls = '.zq-toolbar :is(button, input, label, select, [role="button"])';
  for (const el of document.querySelectorAll(controls)) {
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    if (style.visibility === 'hidden' || box.width === 0 || box.height === 0 || scrollsSideways(el)) continue;
    const where = `${Math.round(box.left)}–${Math.round(box.right)}`;
    if (box.left < -1 || box.right > vw + 1) problems.push(`toolbar control past the window ${describe(el)} at ${where}`);
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
      if (getComputedStyle(a).overflowX === 'visible') continue;
      const clip = a.getBoundingClientRect();
      if (box.left < clip.left - 1 || box.right > clip.right + 1) {
        problems.push(`toolbar control cut by ${describe(a).slice(0, 40)} ${describe(el)} at ${where}`);
        break;
      }
    }
  }
  return problems;
}

/** Tappable controls of the page under 44 px high; controls inside a 44 px group count by the group. */
export function smallTouchTargets() {
  const tappable = 'button, [role="button"], [role="option"], select, a[href], input:not([type="hidden"]), label';
  const grouped = '.zq-view-toggle, .zq-search, .zq-breadcrumb, .zq-seg-group, .zq-mode-seg, .zq-search-ai-toggle';
  return [...document.querySelectorAll(`.zq-app :is(${tappable})`)]
    .filter((el) => !el.parentElement.closest(grouped))
    .filter((el) => {
      const box = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      return box.width > 1 && box.height > 1 && style.visibility !== 'hidden' && box.height < 43.5;
    })
    .map(
      (el) =>
        `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 20)}" ${Math.round(el.getBoundingClientRect().height)}`,
    );
}

/**
 * Every control of the page (dialogs and sheets included) that a finger cannot hit well:
 * under `min` px high (`compact` px for the phone toolbar's compact controls), an icon
 * button narrower than it is required to be high, or one whose middle lies under
 * something else; a dialog's close button is 36 round. The buttons of a segmented
 * control count by the control: its 1 px inner padding and border are part of the
 * target. Only controls inside `root` (a selector: the page, an open dialog or sheet)
 * count.
 */
export function touchTargetProblems([min, compact, root]) {
  const tappable =
    'button, [role="button"], [role="option"], [role="radio"], [role="switch"], [role="tab"], select, a[href], textarea, input:not([type="hidden"]):not([type="checkbox"]), label';
  const segmented = '.zq-view-toggle, .zq-mode-seg, .zq-scope-seg';
  const describe = (el, box) =>
    `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 20)}" ${Math.round(box.width)}×${Math.round(box.height)}`;
  const problems = [];
  const seen = new Set();
  for (const found of document.querySelectorAll(`:is(${root}) :is(${tappable})`)) {
    const el = found.parentElement.closest(segmented) ?? found;
    if (seen.has(el)) continue;
    seen.add(el);
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    if (box.width <= 1 || box.height <= 1 || style.visibility === 'hidden' || style.pointerEvents === 'none') continue;
    // Text fields hidden inside a label (the AI switch's checkbox) are tapped through the label.
    if (style.opacity === '0') continue;
    const x = Math.min(Math.max(box.left + box.width / 2, 0), window.innerWidth - 1);
    const y = Math.min(Math.max(box.top + box.height / 2, 0), window.innerHeight - 1);
    if (box.bottom < 0 || box.top > window.innerHeight || box.right < 0 || box.left > window.innerWidth) continue;
    // A control scrolled out of its area's sight is measured once it is scrolled to.
    let hiddenByScroll = false;
    for (let a = el.parentElement; a; a = a.parentElement) {
      const o = getComputedStyle(a);
      if (o.overflowY === 'visible' && o.overflowX === 'visible') continue;
      const clip = a.getBoundingClientRect();
      if (box.top + box.height / 2 < clip.top || box.top + box.height / 2 > clip.bottom) hiddenByScroll = true;
      if (box.left + box.width / 2 < clip.left || box.left + box.width / 2 > clip.right) hiddenByScroll = true;
    }
    if (hiddenByScroll) continue;
    // A dialog's close button is a 36 px disc in the touch layouts.
    const need = el.matches('.zq-modal-close') ? 36 : el.closest('.zq-phone .zq-toolbar') && !el.closest('.zq-ai-hub') ? compact : min;
    if (box.height < need - 0.5) problems.push(`${describe(el, box)} under ${need} high`);
    const iconOnly =
      el.matches('.zq-btn-icon, .zq-search-clear, .zq-search-mode-toggle, .zq-ai-expand, [aria-label]:not(label)') &&
      el.textContent.trim().length <= 2;
    if (iconOnly && box.width < need - 0.5) problems.push(`${describe(el, box)} under ${need} wide`);
    const hit = document.elementFromPoint(x, y);
    if (hit && hit !== el && !el.contains(hit))
      problems.push(`${describe(el, box)} lies under ${describe(hit, hit.getBoundingClientRect())}`);
  }
  return problems;
}

/** Waits until every animation of `page` that ends has ended (sheets slide, dialogs fade in). */
export async function settled(page) {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})),
    ),
  );
}
