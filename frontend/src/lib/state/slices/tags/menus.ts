/** The tag list's menu and its dialogs: opened and closed. */
import type { AppStore } from '../../appStore';

export function openNewTagDialog(store: AppStore): void {
  store.set({ newTagOpen: true });
}

export function closeNewTagDialog(store: AppStore): void {
  store.set({ newTagOpen: false });
}

/** The edit menu of the tag `label`, at (x, y). */
export function openTagEditMenu(store: AppStore, label: string, x: number, y: number): void {
  store.set({ tagEditMenu: { x, y, label, renaming: false } });
}

export function closeTagEditMenu(store: AppStore): void {
  store.set({ tagEditMenu: null });
}

/** The edit menu shows the field for the tag's new name. */
export function startTagRename(store: AppStore): void {
  store.set((s) => (s.tagEditMenu ? { tagEditMenu: { ...s.tagEditMenu, renaming: true } } : {}));
}

/** The edit menu gives way to the question whether the tag `label` goes. */
export function askDeleteTag(store: AppStore, label: string): void {
  store.set({ tagEditMenu: null, tagDeleteConfirm: label });
}

export function cancelDeleteTag(store: AppStore): void {
  store.set({ tagDeleteConfirm: null });
}

export function askClearAllTags(store: AppStore): void {
  store.set({ clearAllTagsConfirm: true });
}

export function cancelClearAllTags(store: AppStore): void {
  store.set({ clearAllTagsConfirm: false });
}
