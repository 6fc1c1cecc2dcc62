import type { AppStore } from '../../appStore';
import type { MultiDeleteConfirmState, SingleDeleteConfirmState } from './state';

/** Asks before trashing several files (the overlay outside the modal switch). */
export function askMultiDelete(store: AppStore, confirm: MultiDeleteConfirmState): void {
  store.set({ multiDeleteConfirm: confirm });
}

/** Asks before trashing one file of a result view. */
export function askSingleDelete(store: AppStore, confirm: SingleDeleteConfirmState): void {
  store.set({ singleDeleteConfirm: confirm });
}

export function closeMultiDelete(store: AppStore): void {
  store.set({ multiDeleteConfirm: null });
}

export function closeSingleDelete(store: AppStore): void {
  store.set({ singleDeleteConfirm: null });
}
