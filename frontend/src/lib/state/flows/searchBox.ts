/** The search box and the AI switch: a name or content search, or one by meaning once the folder is indexed. */
import { t } from '../../i18n';
import { NAME_SEARCH_DELAY_MS, SEMANTIC_SEARCH_DELAY_MS } from '../../search/debounce';
import type { AppStore } from '../appStore';
import { refreshIndexStatus } from '../slices/aiIndex/operations';
import { showToast } from '../page/operations';
import { dropSearchPause, keepSearchText, runSearch, searchAfterPause, switchAiMode } from '../slices/search/operations';
import { aiReady, runSemanticSearch } from './searchByMeaning';

/** A change of the box: the blank text clears, other text starts a search after a pause. */
export function typeSearchText(store: AppStore, text: string): void {
  if (!keepSearchText(store, text)) return;
  if (!store.get().aiMode) searchAfterPause(store, () => void runSearch(store, text), NAME_SEARCH_DELAY_MS);
  else if (aiReady(store)) searchAfterPause(store, () => void runSemanticSearch(store), SEMANTIC_SEARCH_DELAY_MS);
}

/** Enter in the box: the search starts at once. */
export function submitSearch(store: AppStore): void {
  const { searchText } = store.get();
  if (searchText.trim() === '') return;
  dropSearchPause(store);
  if (store.get().aiMode) void runSemanticSearch(store);
  else void runSearch(store, searchText);
}

/** The AI switch: on, the other results go and the index status is checked; no search starts. */
export async function setAiMode(store: AppStore, on: boolean): Promise<void> {
  switchAiMode(store, on);
  if (on && !aiReady(store) && !store.get().indexBuilding) {
    await refreshIndexStatus(store);
    showToast(store, t('aiSearchDesc'));
  }
}
