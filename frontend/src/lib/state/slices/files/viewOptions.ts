/** How the listing is shown: the view, its order, the list's column widths and the tree's open folders. */
import { nextSort, resizedWidth, type ResizableColumn } from '../../../browser/columns';
import { toggleNode } from '../../../browser/tree';
import type { AppStore } from '../../appStore';
import type { SortField, ViewMode } from './state';

export function setViewMode(store: AppStore, mode: ViewMode): void {
  store.set({ viewMode: mode });
}

/** A press on a column's head: that column orders the listing, a second press reverses it. */
export function sortByColumn(store: AppStore, column: SortField): void {
  store.set((s) => nextSort(column, s.sortField, s.sortAscending));
}

/** A column dragged from `startWidth` at `startX` to `x`. */
export function resizeColumn(store: AppStore, column: ResizableColumn, startWidth: number, startX: number, x: number): void {
  store.set((s) => ({ columnWidths: { ...s.columnWidths, [column]: resizedWidth(startWidth, startX, x) } }));
}

/** Opens the tree's node `key`, or closes it when `open`. */
export function toggleTreeNode(store: AppStore, key: string, open: boolean): void {
  store.set((s) => ({ treeExpanded: toggleNode(s.treeExpanded, key, open) }));
}
