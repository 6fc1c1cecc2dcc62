/** The page's own switches and lines, which every screen may use: each a write of the page's keys alone. */
import type { FileEntry, HashResult } from '../../types';
import { errorText } from '../../shell';
import type { AppStore } from '../appStore';
import { TOAST_MS, type ModalKey, type ViewKey } from './state';

/** The main column shows the screen `view`. */
export function showView(store: AppStore, view: ViewKey): void {
  if (store.get().currentView !== view) store.set({ currentView: view });
}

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

/** Runs `work` under the busy line; a failure shows `failure` with the error text and yields false. */
export async function attempt(
  store: AppStore,
  busy: string,
  work: () => Promise<void>,
  failure: (error: string) => string,
): Promise<boolean> {
  try {
    await runBusy(store, busy, work);
    return true;
  } catch (e) {
    showToast(store, failure(errorText(e)));
    return false;
  }
}

/** Opens one dialog of the modal switch, replacing any open one. */
export function openModal(store: AppStore, key: ModalKey, entry?: FileEntry): void {
  store.set({ modal: key, modalTarget: entry ?? null, hashResult: null });
}

/** The hash dialog with the entry hashed and its result. */
export function showHashResult(store: AppStore, entry: FileEntry, result: HashResult): void {
  store.set({ modal: 'hash', modalTarget: entry, hashResult: result });
}

export function closeModal(store: AppStore): void {
  store.set({ modal: null });
}
