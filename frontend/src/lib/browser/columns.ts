import { formatDate } from '../format';
import type { ColumnWidths, SortField } from '../state/slices/files/state';

export type ResizableColumn = 'dir' | 'size' | 'date';

/** Columns are never narrower than this while resized. */
export const MIN_COLUMN_WIDTH = 50;
/** Start width of a column without a recorded width. */
export const DEFAULT_COLUMN_WIDTH = 100;

/** The width while the pointer moves: the start width plus the movement, at least 50. */
export function resizedWidth(startWidth: number, startX: number, x: number): number {
  return Math.max(MIN_COLUMN_WIDTH, startWidth + (x - startX));
}

export function startWidth(widths: Partial<ColumnWidths>, column: ResizableColumn): number {
  const w = widths[column];
  return typeof w === 'number' && w > 0 ? w : DEFAULT_COLUMN_WIDTH;
}

/**
 * Dates the date column must show whole in `language`: two-digit days and months, a
 * morning and an evening time (their words for AM and PM differ in width).
 */
export function widestDateSamples(language: string): string[] {
  return [new Date(2026, 11, 28, 10, 58), new Date(2026, 11, 28, 22, 58)].map((d) => formatDate(d.getTime() / 1000, language));
}

/** The widths the list shows: the date column never narrower than its widest date, `fittedDate` pixels. */
export function shownWidths(widths: ColumnWidths, fittedDate: number): ColumnWidths {
  return { ...widths, date: Math.max(widths.date, fittedDate) };
}

/** The list's grid columns: the name takes the rest, the others their widths. */
export function listColumns(widths: ColumnWidths, withDir: boolean): string {
  const cols = ['minmax(0, 1fr)'];
  if (withDir) cols.push(`${widths.dir}px`);
  cols.push(`${widths.size}px`, `${widths.date}px`);
  return cols.join(' ');
}

/** A click on a header: the active column reverses its order, another becomes active ascending. */
export function nextSort(clicked: SortField, field: SortField, ascending: boolean): { sortField: SortField; sortAscending: boolean } {
  if (clicked === field) return { sortField: field, sortAscending: !ascending };
  return { sortField: clicked, sortAscending: true };
}

/** The header's title, with " ↑" or " ↓" on the active column. */
export function headerTitle(title: string, column: SortField, field: SortField, ascending: boolean): string {
  if (column !== field) return title;
  return title + (ascending ? ' \u2191' : ' \u2193');
}
