/** Windowing for long lists: only the rows near the viewport are drawn. */

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  last: number;
  padTop: number;
  padBottom: number;
}

/** The rows of fixed height `rowHeight` that `viewportHeight` shows at `scrollTop`, with `overscan` more on each side. */
export function rowWindow(scrollTop: number, viewportHeight: number, rowHeight: number, count: number, overscan = 8): RowWindow {
  if (count <= 0 || rowHeight <= 0) return { first: 0, last: 0, padTop: 0, padBottom: 0 };
  const top = Math.max(0, scrollTop);
  const first = Math.max(0, Math.floor(top / rowHeight) - overscan);
  const shown = Math.ceil(Math.max(viewportHeight, rowHeight) / rowHeight);
  const last = Math.min(count, Math.floor(top / rowHeight) + shown + overscan + 1);
  const from = Math.min(first, last);
  return { first: from, last, padTop: from * rowHeight, padBottom: (count - last) * rowHeight };
}

/** Columns of the grid: cells at least `minCell` wide with `gap` between, inside `width` (padding already removed). */
export function gridColumnCount(width: number, minCell: number, gap: number): number {
  return Math.max(1, Math.floor((width + gap) / (minCell + gap)));
}
