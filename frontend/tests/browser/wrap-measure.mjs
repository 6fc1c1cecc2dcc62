// Measurements of wrap-journeys.mjs, run inside the page (`page.evaluate(fn, arg)`): each
// uses nothing from outside its own body and answers a list of problems, empty when none.

/**
 * Controls matching `selector` whose label leaves the control (or the segmented control
 * `.zq-mode-seg` it sits in), or, with `oneLine`, takes more than one line.
 */
export function labelsOutside([selector, oneLine]) {
  const problems = [];
  for (const el of document.querySelectorAll(selector)) {
    const box = el.getBoundingClientRect();
    if (box.width === 0 || getComputedStyle(el).visibility === 'hidden') continue;
    const range = document.createRange();
    range.selectNodeContents(el);
    const text = range.getBoundingClientRect();
    const name = `"${el.textContent.trim().slice(0, 40)}"`;
    for (const [what, b] of [
      ['its box', box],
      ['its segment', el.closest('.zq-mode-seg')?.getBoundingClientRect()],
    ]) {
      if (!b) continue;
      if (text.left < b.left - 1 || text.right > b.right + 1 || text.top < b.top - 1 || text.bottom > b.bottom + 1)
        problems.push(
          `${name} at ${Math.round(text.left)}–${Math.round(text.right)} × ${Math.round(text.top)}–${Math.round(text.bottom)} leaves ${what}`,
        );
    }
    if (el.scrollWidth > el.clientWidth + 1) problems.push(`${name} cut: ${el.scrollWidth} wide in ${el.clientWidth}`);
    const line = parseFloat(getComputedStyle(el).fontSize) * 1.6;
    if (oneLine && text.height > line) problems.push(`${name} on more than one line (${Math.round(text.height)} px high)`);
  }
  return problems;
}

/**
 * A dialog that scrolls sideways or holds something past its right or left edge: the
 * dialog and every box inside it that scrolls.
 */
export function sidewaysProblems(dialogSelector) {
  const dialog = document.querySelector(dialogSelector);
  const edge = dialog.getBoundingClientRect();
  const problems = [];
  for (const el of [dialog, ...dialog.querySelectorAll('*')]) {
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    if (box.width === 0 || style.display === 'none') continue;
    const describe = `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 30)}"`;
    if (el.scrollWidth > el.clientWidth + 1 && style.overflowX !== 'visible')
      problems.push(`${describe} scrolls sideways: ${el.scrollWidth} in ${el.clientWidth}`);
    if (box.right > edge.right + 1 || box.left < edge.left - 1)
      problems.push(
        `${describe} at ${Math.round(box.left)}–${Math.round(box.right)} past the dialog's ${Math.round(edge.left)}–${Math.round(edge.right)}`,
      );
  }
  return problems;
}

/**
 * What the button row `footer` of the dialog covers: each element of the dialog before it
 * whose visible part (clipped by the boxes that scroll it) shares an area with the row.
 */
export function underFooter([dialogSelector, footerSelector]) {
  const dialog = document.querySelector(dialogSelector);
  const footer = dialog.querySelector(footerSelector).getBoundingClientRect();
  const problems = [];
  for (const el of dialog.querySelectorAll('button, textarea, .zq-strategy-modes, .zq-scheme-hint, .zq-modal-text')) {
    if (el.closest(footerSelector) || el.matches('.zq-modal-close')) continue;
    let { left, top, right, bottom } = el.getBoundingClientRect();
    for (let a = el.parentElement; a && a !== dialog.parentElement; a = a.parentElement) {
      if (getComputedStyle(a).overflowY === 'visible') continue;
      const clip = a.getBoundingClientRect();
      [left, top, right, bottom] = [
        Math.max(left, clip.left),
        Math.max(top, clip.top),
        Math.min(right, clip.right),
        Math.min(bottom, clip.bottom),
      ];
    }
    const w = Math.min(right, footer.right) - Math.max(left, footer.left);
    const h = Math.min(bottom, footer.bottom) - Math.max(top, footer.top);
    if (w > 1 && h > 1) problems.push(`"${el.textContent.trim().slice(0, 30)}" ${Math.round(h)} px under the buttons`);
  }
  return problems;
}

/**
 * The elements matching `selector` whose text, drawn whole, is wider than their box (an
 * ellipsis hides that from `scrollWidth`, which is also rounded): their text, title and
 * whether they end in an ellipsis.
 */
export function cutTexts(selector) {
  const cut = [];
  for (const el of document.querySelectorAll(selector)) {
    const style = getComputedStyle(el);
    const ellipsis = style.textOverflow === 'ellipsis' && style.overflowX === 'hidden';
    el.style.textOverflow = 'clip';
    const range = document.createRange();
    range.selectNodeContents(el);
    const whole = range.getBoundingClientRect().width;
    el.style.textOverflow = '';
    const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (whole > room + 0.01) cut.push({ text: el.textContent, title: el.title, ellipsis, whole, room });
  }
  return cut;
}
