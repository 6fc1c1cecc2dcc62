/** A delete confirmed in the overlays: the files go to the trash, the screen that offered them lets them go, the folder is listed again. */
import { callCommand } from '../../api';
import { outcomeMessage } from '../../fileops/rules';
import { t } from '../../i18n';
import type { AppStore } from '../appStore';
import { attempt, showToast } from '../page/operations';
import { dropAllDuplicates, dropTrashedDuplicate } from '../slices/duplicates/operations';
import { closeMultiDelete, closeSingleDelete } from '../slices/fileops/confirm';
import { clearSelection } from '../slices/files/selection';
import { refreshListing } from './goToFolder';
import { clearSearch } from '../slices/search/operations';
import { clearStorageSelection, dropTrashedStoragePaths } from '../slices/storage/operations';

/**
 * Trashes the confirmed paths. The view that offered them lets them go first: the
 * duplicates close, the search is cleared, the storage selection empties; the storage
 * lists then drop the paths that did move. The outcome is one message: the moved
 * count, with the failed count joined to it when some paths stayed.
 */
export async function confirmMultiDelete(store: AppStore): Promise<void> {
  const confirm = store.get().multiDeleteConfirm;
  if (confirm === null) return;
  closeMultiDelete(store);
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
  closeSingleDelete(store);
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
