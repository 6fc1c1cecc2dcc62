/** Archives made, extracted or decrypted in the current folder, which is listed again once each is written. */
import { callCommand } from '../../api';
import { archiveName, extractFolderName, lastPiece, zipErrorCode } from '../../fileops/rules';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { EncZipProgressPayload } from '../../shell/events';
import type { FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { attempt, closeModal, runBusy, showToast } from '../page/operations';
import { showEncZipProgress } from '../slices/fileops/operations';
import { clearSelection } from '../slices/files/selection';
import { inCurrentFolder } from '../slices/navigation/state';
import { refreshListing } from './goToFolder';

export async function compressEntry(store: AppStore, entry: FileEntry): Promise<void> {
  const dest = inCurrentFolder(store.get(), `${entry.name}.zip`);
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
  const destDir = inCurrentFolder(store.get(), extractFolderName(entry.name));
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

export async function compressSelection(store: AppStore, now: Date = new Date()): Promise<void> {
  const paths = [...store.get().selection];
  const dest = paths.length === 0 ? null : inCurrentFolder(store.get(), archiveName(now));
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

/** What an `enc-zip-progress` payload shows; the finished export lists the folder again. */
export function onEncZipProgress(store: AppStore, payload: EncZipProgressPayload): void {
  if (showEncZipProgress(store, payload)) void refreshListing(store);
}
