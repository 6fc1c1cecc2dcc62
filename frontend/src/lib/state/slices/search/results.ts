import type { AppStore } from '../../appStore';
import type { FileEntry } from '../../../types';
import { showView } from '../../page/operations';

/** The answer of a search by meaning: kept, and shown on the results screen when it found anything. */
export function showSemanticResults(store: AppStore, answer: FileEntry[]): void {
  store.set({ semanticResults: answer });
  if (answer.length > 0) showView(store, 'search');
}

/** A search by meaning is under way: the other results go. */
export function beginSemanticSearch(store: AppStore): void {
  store.set({ searchResults: null, contentSearchResults: [], semanticSearching: true });
}

export function endSemanticSearch(store: AppStore): void {
  store.set({ semanticSearching: false });
}

/** A folder is being listed: the box and every search's results end. */
export function dropResultsForListing(store: AppStore): void {
  store.set({ searchResults: null, contentSearchResults: null, semanticResults: null, searchText: '' });
}
