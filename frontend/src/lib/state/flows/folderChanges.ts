/** A folder made, an entry deleted from its dialog, files moved, an entry restored: the folder is listed again once done. */
import { callCommand, pickFolder } from '../../api';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { FileEntry, TrashEntry } from '../../types';
import type { AppStore } from '../appStore';
import { attempt, closeModal, runBusy, showToast } from '../page/operations';
import { restoreFromTrash } from '../slices/fileops/operations';
import { clearSelection } from '../slices/files/selection';
import { inCurrentFolder } from '../slices/navigation/state';
import { refreshListing } from './goToFolder';

/** Creates a folder in the current one; a failure keeps the dialog open. Yields whether it was made. */
export async function createFolder(store: AppStore, name: string): Promise<boolean> {
  const trimmed = name.trim();
  const path = trimmed === '' ? null : inCurrentFolder(store.get(), trimmed);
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

/** Restores a trashed entry: the trash and the folder are listed again. */
export async function restoreEntry(store: AppStore, entry: TrashEntry): Promise<void> {
  if (!(await restoreFromTrash(store, entry))) return;
  await refreshListing(store);
  showToast(store, t('restored', { name: entry.name }));
}
