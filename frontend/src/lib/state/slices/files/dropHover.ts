/** What a drag over the page marks: the drop zone for outside files, and the folder under a drag of entries. */
import type { AppStore } from '../../appStore';

/** The main area's drop zone for files from outside, shown or hidden. */
export function showDropZone(store: AppStore, shown: boolean): void {
  if (store.get().externalDragOver !== shown) store.set({ externalDragOver: shown });
}

/** `folder` lies under a drag of entries. */
export function markDropTarget(store: AppStore, folder: string): void {
  if (store.get().dropTarget !== folder) store.set({ dropTarget: folder });
}

/** The drag has left `folder`. */
export function unmarkDropTarget(store: AppStore, folder: string): void {
  if (store.get().dropTarget === folder) store.set({ dropTarget: null });
}

/** A drop: neither the drop zone nor a target stays marked. */
export function endDropHover(store: AppStore): void {
  store.set({ externalDragOver: false, dropTarget: null });
}
