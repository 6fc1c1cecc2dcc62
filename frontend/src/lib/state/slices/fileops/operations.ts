/** The file operations on the shared state: each calls the back end under a busy line and reports on the message line. */
import { callCommand, pickFolder } from '../../../api';
import { copyText } from '../../../clipboard';
import { t } from '../../../i18n';
import { errorText } from '../../../shell';
import type { EncZipProgressPayload } from '../../../shell/events';
import type { FileEntry, TrashEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { dropAllDuplicates, dropTrashedDuplicate } from '../duplicates/operations';
import { clearSearch } from '../search/operations';
import { closeModal, openModal, runBusy, showHashResult, showToast } from '../dialogs/operations';
import { clearSelection, closeContextMenu } from '../files/selection';
import { clearStorageSelection, dropTrashedStoragePaths } from '../storage/operations';
import { refreshListing } from '../navigation/operations';
import { applyTagFilter, refreshTags } from '../tags/operations';
import { archiveName, outcomeMessage, extractFolderName, lastPiece, zipErrorCode } from '../../../fileops/rules';

const separatorOf = (store: AppStore) => store.get().platform?.separator || '/';

/** The current folder, the separator and a name. */
function inCurrentFolder(store: AppStore, name: string): string | null {
  const folder = store.get().currentPath;
  if (!folder) return null;
  const sep = separatorOf(store);
  return folder.endsWith(sep) ? `${folder}${name}` : `${folder}${sep}${name}`;
}

/** Runs `work` under the busy line; a failure shows `failure` with the error text and yields false. */
async function attempt(store: AppStore, busy: string, work: () => Promise<void>, failure: (error: string) => string): Promise<boolean> {
  try {
    await runBusy(store, busy, work);
    return true;
  } catch (e) {
    showToast(store, failure(errorText(e)));
    return false;
  }
}

export async function compressEntry(store: AppStore, entry: FileEntry): Promise<void> {
  const dest = inCurrentFolder(store, `${entry.name}.zip`);
  if (dest === null) return;
  const ok = await attempt(
    store,
    t('busyCompressing'),
    async () => void (await callCommand('compress', { paths: [entry.path], dest })),
    (error) => t('compressFailed', { error }),
  );
  if (!ok) return;
  closeModal(store);
  await refreshListing(store);
  showToast(store, t('compressed', { name: entry.name }));
}

export async function decompressEntry(store: AppStore, entry: FileEntry): Promise<void> {
  const destDir = inCurrentFolder(store, extractFolderName(entry.name));
  if (destDir === null) return;
  const ok = await attempt(
    store,
    t('busyDecompressing'),
    async () => void (await callCommand('decompress', { path: entry.path, destDir })),
    (error) => t('decompressFailed', { error }),
  );
  if (!ok) return;
  await refreshListing(store);
  showToast(store, t('decompressed'));
}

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

/** Moves the paths into a folder the user picks; no choice ends it. */
export async function moveTo(
  store: AppStore,
  paths: readonly string[],
  pick: (title: string) => Promise<string | null> = pickFolder,
): Promise<void> {
  if (paths.length === 0 || !store.get().currentPath) return;
  const destDir = await pick(t('chooseMoveDest')).catch(() => null);
  if (!destDir) return;
  try {
    const moved = await runBusy(store, t('busyMoving'), () => callCommand('move_entries', { paths: [...paths], destDir }));
    clearSelection(store);
    await refreshListing(store);
    showToast(store, t('movedCount', { count: Array.isArray(moved) ? moved.length : 0 }));
  } catch (e) {
    showToast(store, t('operationFailed', { error: errorText(e) }));
  }
}

/** Creates a folder in the current one; a failure keeps the dialog open. Yields whether it was made. */
export async function createFolder(store: AppStore, name: string): Promise<boolean> {
  const trimmed = name.trim();
  const path = trimmed === '' ? null : inCurrentFolder(store, trimmed);
  if (path === null) return false;
  try {
    await callCommand('create_dir', { path });
  } catch (e) {
    showToast(store, t('createFailed', { error: errorText(e) }));
    return false;
  }
  closeModal(store);
  await refreshListing(store);
  showToast(store, t('folderCreated'));
  return true;
}

/** Deletes the dialog's entry to the trash or permanently; a failure keeps the dialog open. */
export async function deleteEntry(store: AppStore, entry: FileEntry, permanently: boolean): Promise<void> {
  const ok = await attempt(
    store,
    t('busyDeleting'),
    async () => void (await callCommand(permanently ? 'delete_item' : 'move_to_trash', { path: entry.path })),
    (error) => t(permanently ? 'permanentDeleteFailed' : 'deleteFailed', { error }),
  );
  if (!ok) return;
  closeModal(store);
  await refreshListing(store);
  showToast(store, t(permanently ? 'permanentlyDeleted' : 'movedToTrash'));
}

/** Decrypts an archive with the key as typed; yields whether it worked (the dialog stays open otherwise). */
export async function decryptArchive(store: AppStore, entry: FileEntry, key: string): Promise<boolean> {
  if (key.trim() === '') return false;
  try {
    const out = await runBusy(store, t('busyZipDecrypt'), () => callCommand('decrypt_zip', { archive: entry.path, key }));
    closeModal(store);
    await refreshListing(store);
    showToast(store, t('zipDecrypted', { name: lastPiece(String(out)) }));
    return true;
  } catch (e) {
    const error = errorText(e);
    showToast(store, zipErrorCode(error) === 'wrong_password' ? t('zipWrongPass') : t('decryptFailed', { error }));
    return false;
  }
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

/** What an `enc-zip-progress` payload shows; the finished export lists the folder again. */
export function onEncZipProgress(store: AppStore, payload: EncZipProgressPayload): void {
  if ('finished' in payload) {
    store.runtime.encZipEnds += 1;
    if (payload.ok) {
      showToast(store, t('encZipDone', { name: payload.name ?? '' }));
      void refreshListing(store);
    } else {
      showToast(store, t('encZipFailed', { error: payload.error ?? '' }));
    }
    return;
  }
  if (typeof payload.done === 'number' && typeof payload.total === 'number') {
    showToast(store, t('encZipProgress', { done: payload.done, total: payload.total }));
  }
}

export async function tagSelection(store: AppStore, label: string): Promise<void> {
  store.set({ batchTagListOpen: false });
  const paths = [...store.get().selection];
  if (paths.length === 0) return;
  let done = 0;
  await runBusy(store, t('busyTagging'), async () => {
    for (const path of paths) {
      try {
        await callCommand('ai_add_tag', { path, tag: label });
        done += 1;
      } catch {
        // a failed path is counted as such and skipped
      }
    }
  });
  const text = t('taggedLabel', { label });
  showToast(store, done === paths.length ? text : `${text} (${done}/${paths.length})`);
  await refreshTags(store);
}

/** Tags one entry from the context menu. */
export async function tagEntry(store: AppStore, entry: FileEntry, label: string): Promise<void> {
  closeContextMenu(store);
  try {
    await callCommand('ai_add_tag', { path: entry.path, tag: label });
  } catch (e) {
    showToast(store, t('tagFailed', { error: errorText(e) }));
    return;
  }
  showToast(store, t('taggedLabel', { label }));
  await refreshTags(store);
  const filter = store.get().tagFilter;
  if (filter !== null) await applyTagFilter(store, filter);
}

export async function compressSelection(store: AppStore, now: Date = new Date()): Promise<void> {
  const paths = [...store.get().selection];
  const dest = paths.length === 0 ? null : inCurrentFolder(store, archiveName(now));
  if (dest === null) return;
  const ok = await attempt(
    store,
    t('busyCompressing'),
    async () => void (await callCommand('compress', { paths, dest })),
    (error) => t('batchCompressFailed', { error }),
  );
  if (!ok) return;
  clearSelection(store);
  await refreshListing(store);
  showToast(store, t('batchCompressed'));
}

/** Asks before trashing the selection. */
export function askDeleteSelection(store: AppStore): void {
  const paths = [...store.get().selection];
  if (paths.length > 0) store.set({ multiDeleteConfirm: { paths, count: paths.length, space: 0 } });
}

/**
 * Trashes the confirmed paths. The view that offered them lets them go first: the
 * duplicates close, the search is cleared, the storage selection empties; the storage
 * lists then drop the paths that did move. The outcome is one message: the moved
 * count, with the failed count joined to it when some paths stayed.
 */
export async function confirmMultiDelete(store: AppStore): Promise<void> {
  const confirm = store.get().multiDeleteConfirm;
  if (confirm === null) return;
  store.set({ multiDeleteConfirm: null });
  const { currentView } = store.get();
  if (currentView === 'duplicates') dropAllDuplicates(store);
  if (currentView === 'search') clearSearch(store);
  const fromStorage = store.get().storageSelection.length > 0;
  if (fromStorage) clearStorageSelection(store);
  clearSelection(store);
  try {
    const result = await callCommand('move_to_trash_batch', { paths: confirm.paths });
    if (fromStorage) {
      const failed = new Set(result.failed);
      dropTrashedStoragePaths(
        store,
        confirm.paths.filter((p) => !failed.has(p)),
        true,
      );
    }
    await refreshListing(store);
    const failed = result.failed.length > 0 ? t('deleteFailedCount', { n: result.failed.length }) : null;
    showToast(store, outcomeMessage(t('deletedCount', { count: result.moved }), failed));
  } catch {
    await refreshListing(store);
    showToast(store, t('opFailed'));
  }
}

/**
 * Trashes the one file of the single-delete confirmation; the overlay closes either way.
 * Once trashed it leaves the view that offered it and any kind list of the storage view.
 */
export async function confirmSingleDelete(store: AppStore): Promise<void> {
  const confirm = store.get().singleDeleteConfirm;
  if (confirm === null) return;
  store.set({ singleDeleteConfirm: null });
  const ok = await attempt(
    store,
    t('busyDeleting'),
    async () => void (await callCommand('move_to_trash', { path: confirm.path })),
    (error) => t('deleteFailed', { error }),
  );
  if (!ok) return;
  if (confirm.source === 'duplicate' && store.get().currentView === 'duplicates') dropTrashedDuplicate(store, confirm.path);
  dropTrashedStoragePaths(store, [confirm.path], confirm.source === 'storage');
  await refreshListing(store);
  showToast(store, t('deletedName', { name: confirm.name }));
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

export async function restoreEntry(store: AppStore, entry: TrashEntry): Promise<void> {
  try {
    const entries = await runBusy(store, t('busyRestore'), async () => {
      await callCommand('restore_from_trash', { trashPath: entry.trash_path, originalPath: entry.original_path });
      return callCommand('list_trash');
    });
    store.set({ trashEntries: entries });
  } catch (e) {
    showToast(store, t('restoreFailed', { error: errorText(e) }));
    return;
  }
  await refreshListing(store);
  showToast(store, t('restored', { name: entry.name }));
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
