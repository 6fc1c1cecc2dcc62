import { selectAfterClick, selectionAfterMarquee, type Modifiers } from '../../../browser/selection';
import type { FileEntry } from '../../../types';
import type { AppStore } from '../../appStore';

/** A click on `path`: toggled with Shift, Command or Control, else that path alone. */
export function selectPath(store: AppStore, path: string, modifiers: Modifiers): void {
  store.set((s) => ({ selection: selectAfterClick(s.selection, path, modifiers) }));
}

/** A rubber band let go: the paths it touched join `base`. */
export function selectMarquee(store: AppStore, base: ReadonlySet<string>, hits: ReadonlySet<string>): void {
  store.set({ selection: selectionAfterMarquee(base, hits) });
}

/** Empties the selection. */
export function clearSelection(store: AppStore): void {
  if (store.get().selection.size > 0) store.set({ selection: new Set<string>() });
}

/** Ends the mobile select mode; the selection stays. */
export function endSelectMode(store: AppStore): void {
  if (store.get().selectMode) store.set({ selectMode: false });
}

/** The mobile select mode: switching it off empties the selection. */
export function toggleSelectMode(store: AppStore): void {
  store.set((s) => (s.selectMode ? { selectMode: false, selection: new Set<string>() } : { selectMode: true }));
}

/** The context menu of `entry` at (x, y), its tag list folded. */
export function openContextMenu(store: AppStore, entry: FileEntry, x: number, y: number): void {
  store.set({ contextMenu: { x, y, entry }, contextTagListOpen: false });
}

export function toggleContextTagList(store: AppStore): void {
  store.set((s) => ({ contextTagListOpen: !s.contextTagListOpen }));
}

export function closeContextMenu(store: AppStore): void {
  store.set({ contextMenu: null, contextTagListOpen: false });
}
