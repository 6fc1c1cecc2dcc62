import type { FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { showView } from '../page/operations';
import { restoreSearchSnapshot, saveSearchSnapshot } from '../slices/search/operations';
import { clearTagFilter } from '../slices/tags/operations';
import { navigateTo } from './goToFolder';

/** A folder among the search results: the results are kept for the return bar and the folder is listed. */
export async function openResultFolder(store: AppStore, entry: FileEntry): Promise<void> {
  saveSearchSnapshot(store);
  showView(store, 'files');
  await navigateTo(store, entry.path);
}

/** The return bar's button: the saved results come back over any tag filter; no search runs. */
export function returnToSearch(store: AppStore): void {
  if (!restoreSearchSnapshot(store)) return;
  clearTagFilter(store);
  showView(store, 'search');
}
