import type { AppStore } from '../../appStore';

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

export function closeContextMenu(store: AppStore): void {
  store.set({ contextMenu: null, contextTagListOpen: false });
}
