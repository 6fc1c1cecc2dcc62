/** Going to a folder: what the current folder showed besides its entries ends, and the folder is listed. */
import { callCommand } from '../../api';
import type { FileEntry, QuickAccessEntry } from '../../types';
import type { AppStore } from '../appStore';
import { crumbPath, upPath } from '../history';
import { clearSelection, endSelectMode } from '../slices/files/selection';
import { closeDrawer } from '../slices/layout/operations';
import { beginListing, listFolder, markLocation, stepInHistory } from '../slices/navigation/operations';
import { folderSeparator } from '../slices/navigation/state';
import { dropResultsForListing } from '../slices/search/results';
import { clearTagFilter } from '../slices/tags/operations';

/**
 * Lists `path` and makes it current. Search results, the search text, a tag filter
 * and the select mode end first. A failure leaves the previous folder, entries and
 * history in place and shows the error text. Resolves true when the folder was listed.
 * When another listing is asked for before this one answers, the newer one wins and
 * this answer (success or failure) changes nothing; it then resolves false. `asked`: the
 * listing of `path` already asked for, used instead of asking again.
 */
export async function navigateTo(store: AppStore, path: string, withHistory = true, asked?: Promise<unknown>): Promise<boolean> {
  const current = beginListing(store);
  dropResultsForListing(store);
  clearTagFilter(store);
  endSelectMode(store);
  const listed = await listFolder(store, path, withHistory, current, asked);
  if (listed) clearSelection(store);
  return listed;
}

/** Lists the current folder again, without a history entry; nothing when there is none. */
export async function refreshListing(store: AppStore): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, path, false);
}

async function step(store: AppStore, direction: -1 | 1): Promise<void> {
  const path = stepInHistory(store, direction);
  if (path === null) return;
  await navigateTo(store, path, false);
}

export const goBack = (store: AppStore) => step(store, -1);
export const goForward = (store: AppStore) => step(store, 1);

export async function goUp(store: AppStore): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, upPath(path, folderSeparator(store.get())));
}

export async function goToCrumb(store: AppStore, index: number): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, crumbPath(path, index, folderSeparator(store.get())));
}

/** A folder is listed; a file is opened with its default application (failures ignored). */
export async function openEntry(store: AppStore, entry: FileEntry): Promise<void> {
  if (entry.is_dir) {
    await navigateTo(store, entry.path);
    return;
  }
  await callCommand('open_in_system', { path: entry.path }).catch(() => {});
}

/** A volume chosen among the places (the phone's locations sheet): highlighted and listed. */
export async function chooseVolume(store: AppStore, mountPoint: string): Promise<void> {
  markLocation(store, mountPoint);
  await navigateTo(store, mountPoint);
}

/** A sidebar place: highlighted, the phone drawer closed, the folder listed (view unchanged). */
export async function chooseLocation(store: AppStore, entry: QuickAccessEntry): Promise<void> {
  markLocation(store, entry.path);
  closeDrawer(store);
  await navigateTo(store, entry.path === '' ? '/' : entry.path);
}
