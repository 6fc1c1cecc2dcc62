import { callCommand } from '../../../api';
import { errorText } from '../../../shell';
import type { FileEntry, QuickAccessEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { crumbPath, pushHistory, stepHistory, upPath } from '../../history';
import { clearSelection, endSelectMode } from '../files/selection';
import { closeDrawer } from '../layout/operations';
import { dropResultsForListing } from '../search/results';
import { clearTagFilter } from '../tags/operations';

/**
 * Lists `path` and makes it current. Search results, the search text, a tag filter
 * and the select mode end first. A failure leaves the previous folder, entries and
 * history in place and shows the error text. Resolves true when the folder was listed.
 * When another listing is asked for before this one answers, the newer one wins and
 * this answer (success or failure) changes nothing; it then resolves false.
 */
export async function navigateTo(store: AppStore, path: string, withHistory = true): Promise<boolean> {
  const ticket = store.runtime.listing.take();
  const current = () => store.runtime.listing.isCurrent(ticket);
  store.set({ listing: true, listError: '' });
  dropResultsForListing(store);
  clearTagFilter(store);
  endSelectMode(store);
  try {
    const answer = await callCommand('list_directory', { path });
    if (!current()) return false;
    store.set((s) => ({
      entries: Array.isArray(answer) ? answer : [],
      currentPath: path,
      listing: false,
      ...(withHistory ? pushHistory(s, path) : {}),
    }));
    clearSelection(store);
    return true;
  } catch (e) {
    if (!current()) return false;
    store.set({ listError: errorText(e), listing: false });
    return false;
  }
}

/** Lists the current folder again, without a history entry; nothing when there is none. */
export async function refreshListing(store: AppStore): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, path, false);
}

async function step(store: AppStore, direction: -1 | 1): Promise<void> {
  const to = stepHistory(store.get(), direction);
  if (!to) return;
  store.set({ historyIndex: to.historyIndex });
  await navigateTo(store, to.path, false);
}

export const goBack = (store: AppStore) => step(store, -1);
export const goForward = (store: AppStore) => step(store, 1);

function separatorOf(store: AppStore): string {
  return store.get().platform?.separator || '/';
}

export async function goUp(store: AppStore): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, upPath(path, separatorOf(store)));
}

export async function goToCrumb(store: AppStore, index: number): Promise<void> {
  const path = store.get().currentPath;
  if (path === null) return;
  await navigateTo(store, crumbPath(path, index, separatorOf(store)));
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
  store.set({ activeLocation: mountPoint });
  await navigateTo(store, mountPoint);
}

/** A sidebar place: highlighted, the phone drawer closed, the folder listed (view unchanged). */
export async function chooseLocation(store: AppStore, entry: QuickAccessEntry): Promise<void> {
  store.set({ activeLocation: entry.path });
  closeDrawer(store);
  await navigateTo(store, entry.path === '' ? '/' : entry.path);
}
