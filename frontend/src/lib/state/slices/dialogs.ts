import type { FileEntry, HashResult } from '../../types';
import type { AppStore } from '../appState';

export type ModalKey =
  | 'onboarding'
  | 'mobile-intro'
  | 'update-available'
  | 'settings'
  | 'new-folder'
  | 'delete-confirm'
  | 'zip-decrypt'
  | 'enc-zip'
  | 'hash'
  | 'trash'
  | 'preview'
  | 'ai-search-model-download'
  | 'ai-search-index-build'
  | 'index-log'
  | 'ai-strategy'
  | 'classify-move-confirm';

/**
 * The one dialog of the modal switch with the entry it acts on, and the busy and
 * message lines. What a dialog's user types stays in the dialog.
 */
export interface DialogsState {
  modal: ModalKey | null;
  modalTarget: FileEntry | null;
  hashResult: HashResult | null;
  toastMessage: string;
  busyMessage: string;
}

export function initialDialogsState(): DialogsState {
  return { modal: null, modalTarget: null, hashResult: null, toastMessage: '', busyMessage: '' };
}

export const TOAST_MS = 3000;

function cancelToastClear(store: AppStore): void {
  const pending = store.runtime.toastTimer;
  if (pending !== null) clearTimeout(pending);
  store.runtime.toastTimer = null;
}

/** Shows a message line for 3 s; a newer message restarts the time. */
export function showToast(store: AppStore, text: string): void {
  cancelToastClear(store);
  store.set({ toastMessage: text, busyMessage: '' });
  store.runtime.toastTimer = setTimeout(() => {
    store.runtime.toastTimer = null;
    store.set({ toastMessage: '' });
  }, TOAST_MS);
}

/** Shows a busy line while `work` runs; its result or failure passes on to the caller. */
export async function runBusy<T>(store: AppStore, text: string, work: () => Promise<T>): Promise<T> {
  cancelToastClear(store);
  store.set({ toastMessage: '', busyMessage: text });
  try {
    return await work();
  } finally {
    store.set({ busyMessage: '' });
  }
}

/** Opens one dialog of the modal switch, replacing any open one. */
export function openModal(store: AppStore, key: ModalKey, entry?: FileEntry): void {
  store.set({ modal: key, modalTarget: entry ?? null, hashResult: null });
}

export function closeModal(store: AppStore): void {
  store.set({ modal: null });
}
