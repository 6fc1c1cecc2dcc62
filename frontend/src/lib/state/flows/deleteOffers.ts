/** A screen offers files to the trash: the delete overlays ask first (their answer is in `confirmedDelete.ts`). */
import { planCleanAll } from '../../duplicates/keep';
import { t } from '../../i18n';
import { estimatedSpace } from '../../storage/scope';
import type { DuplicateFileInfo, FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { showToast } from '../page/operations';
import { askMultiDelete, askSingleDelete } from '../slices/fileops/confirm';

/**
 * "Clean All Duplicates": asks to trash every unkept file; groups keeping none are
 * skipped and said so, and nothing is asked when no file is left.
 */
export function cleanAllDuplicates(store: AppStore): void {
  const plan = planCleanAll(store.get().dupGroups, store.get().dupKeep);
  if (plan.paths.length === 0) {
    showToast(store, plan.skipped > 0 ? t('dupAllGroupsSkipped') : t('noFilesToDelete'));
    return;
  }
  if (plan.skipped > 0) showToast(store, t('dupGroupsSkipped', { n: plan.skipped }));
  askMultiDelete(store, { paths: plan.paths, count: plan.paths.length, space: plan.space });
}

/** Asks to trash one duplicate. */
export function askDeleteDuplicate(store: AppStore, file: DuplicateFileInfo): void {
  askSingleDelete(store, { path: file.path, name: file.name, source: 'duplicate' });
}

/** Asks to trash the selected files, with the space they are thought to take. */
export function deleteStorageSelection(store: AppStore): void {
  const { storageSelection: paths, storageResult, kindFiles } = store.get();
  if (paths.length === 0) return;
  askMultiDelete(store, { paths: [...paths], count: paths.length, space: estimatedSpace(paths, storageResult, kindFiles) });
}

/** Asks to trash one file of either list. */
export function askDeleteStorageFile(store: AppStore, entry: FileEntry): void {
  askSingleDelete(store, { path: entry.path, name: entry.name, source: 'storage' });
}
