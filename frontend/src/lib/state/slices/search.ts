import type { FileEntry, FileContentSearchResult } from '../../types';

/**
 * The toolbar's search box (also the listing's live name filter) and the results
 * of the searches; null when absent. The searches themselves come with their screen.
 */
export interface SearchState {
  searchText: string;
  searchResults: FileEntry[] | null;
  contentSearchResults: FileContentSearchResult[] | null;
  semanticResults: FileEntry[] | null;
}

export function initialSearchState(): SearchState {
  return { searchText: '', searchResults: null, contentSearchResults: null, semanticResults: null };
}
