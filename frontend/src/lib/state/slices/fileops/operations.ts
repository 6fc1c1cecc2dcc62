/** The file operations' own part: the hash, the encrypted export, the trash, each reported on the message line. */
import { callCommand } from '../../../api';
import { copyText } from '../../../clipboard';
import { t } from '../../../i18n';
import { errorText } from '../../../shell';
import type { EncZipProgressPayload } from '../../../shell/events';
import type { FileEntry, TrashEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { attempt, closeModal, openModal, runBusy, showHashResult, showToast } from '../../page/operations';
import { zipErrorCode } from '../../../fileops/rules';

export async function computeHash(store: AppStore, entry: FileEntry): Promise<void> {
  try {
    const result = await runBusy(store, t('busyHashing'), () => callCommand('calculate_hash', { path: entry.path, algorithm: 'blake3' }));
    showHashResult(store, entry, result);
  } catch (e) {
    showToast(store, t('hashFailed', { error: errorText(e) }));
  }
}

export async function copyHash(store: AppStore, hex: string): Promise<void> {
  const copied = await copyText(hex);
  showToast(store, copied ? t('hashCopied') : t('operationFailed', { error: 'clipboard' }));
}

/** Starts the encrypted export of the target, or of the selection without one; progress comes by event. */
export async function exportEncrypted(store: AppStore, target: FileEntry | null, key: string): Promise<boolean> {
  const paths = target ? [target.path] : [...store.get().selection];
  if (key.trim() === '' || paths.length === 0) return false;
  const endsBefore = store.runtime.encZipEnds;
  try {
    await callCommand('export_encrypted_zip', { paths, key });
  } catch (e) {
    const error = errorText(e);
    const code = zipErrorCode(error);
    showToast(
      store,
      code === 'pass_too_short' ? t('passTooShort') : code === 'pass_too_weak' ? t('passTooWeak') : t('encZipFailed', { error }),
    );
    return false;
  }
  closeModal(store);
  if (store.runtime.encZipEnds === endsBefore) showToast(store, t('encZipStarted'));
  return true;
}

/** What an `enc-zip-progress` payload shows; true when it is the end of an export that wrote its archive. */
export function showEncZipProgress(store: AppStore, payload: EncZipProgressPayload): boolean {
  if ('finished' in payload) {
    store.runtime.encZipEnds += 1;
    if (payload.ok) {
      showToast(store, t('encZipDone', { name: payload.name ?? '' }));
      return true;
    }
    showToast(store, t('encZipFailed', { error: payload.error ?? '' }));
    return false;
  }
  if (typeof payload.done === 'number' && typeof payload.total === 'number') {
    showToast(store, t('encZipProgress', { done: payload.done, total: payload.total }));
  }
  return false;
}

/** Asks before trashing the selection. */
export function askDeleteSelection(store: AppStore): void {
  const paths = [...store.get().selection];
  if (paths.length > 0) store.set({ multiDeleteConfirm: { paths, count: paths.length, space: 0 } });
}

export async function openTrash(store: AppStore): Promise<void> {
  try {
    const entries = await callCommand('list_trash');
    store.set({ trashEntries: entries });
    openModal(store, 'trash');
  } catch (e) {
    showToast(store, t('trashReadFailed', { error: errorText(e) }));
  }
}

/** Puts a trashed entry back and lists the trash again; false, with the failure shown, when it could not. */
export async function restoreFromTrash(store: AppStore, entry: TrashEntry): Promise<boolean> {
  try {
    const entries = await runBusy(store, t('busyRestore'), async () => {
      await callCommand('restore_from_trash', { trashPath: entry.trash_path, originalPath: entry.original_path });
      return callCommand('list_trash');
    });
    store.set({ trashEntries: entries });
    return true;
  } catch (e) {
    showToast(store, t('restoreFailed', { error: errorText(e) }));
    return false;
  }
}

export async function emptyTrash(store: AppStore): Promise<void> {
  const ok = await attempt(
    store,
    t('busyTrash'),
    async () => void (await callCommand('empty_trash')),
    (error) => t('emptyFailed', { error }),
  );
  if (!ok) return;
  store.set({ trashEntries: [] });
  showToast(store, t('trashEmptied'));
}
