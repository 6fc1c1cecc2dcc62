import type { FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { navigateTo } from '../slices/navigation/operations';
import { saveSearchSnapshot } from '../slices/search/operations';
import { showView } from '../slices/views/operations';

/** A folder among the search results: the results are kept for the return bar and the folder is listed. */
export async function openResultFolder(store: AppStore, entry: FileEntry): Promise<void> {
  saveSearchSnapshot(store);
  showView(store, 'files');
  await navigateTo(store, entry.path);
}
