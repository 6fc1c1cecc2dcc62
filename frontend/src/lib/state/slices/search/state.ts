import type { FileEntry, FileContentSearchResult } from '../../../types';
import { latestRequest, type LatestRequest } from '../../../latest';
import { createDebouncer, type Debouncer } from '../../../search/debounce';

export type SearchScope = 'cwd' | 'machine';

/** The results saved when the user leaves them for a folder, for the return bar. */
export interface SearchSnapshot {
  query: string;
  contentSearchMode: boolean;
  searchScope: SearchScope;
  searchResults: FileEntry[] | null;
  semanticResults: FileEntry[] | null;
  contentSearchResults: FileContentSearchResult[] | null;
  searchShown: number;
  contentShown: number;
}

/**
 * The toolbar's search box (also the listing's live name filter) and the results
 * of the searches; null when absent.
 */
export interface SearchState {
  searchText: string;
  searchResults: FileEntry[] | null;
  contentSearchResults: FileContentSearchResult[] | null;
  semanticResults: FileEntry[] | null;
  contentSearchMode: boolean;
  aiMode: boolean;
  semanticSearching: boolean;
  searchScope: SearchScope;
  nameSearching: boolean;
  contentSearching: boolean;
  searchShown: number;
  contentShown: number;
  searchSnapshot: SearchSnapshot | null;
}

/** Rows rendered per page of results. */
export const SEARCH_PAGE = 500;

export function initialSearchState(): SearchState {
  return {
    searchText: '',
    searchResults: null,
    contentSearchResults: null,
    semanticResults: null,
    contentSearchMode: false,
    aiMode: false,
    semanticSearching: false,
    searchScope: 'cwd',
    nameSearching: false,
    contentSearching: false,
    searchShown: SEARCH_PAGE,
    contentShown: SEARCH_PAGE,
    searchSnapshot: null,
  };
}

/** What the searches keep per store beside their state. */
export interface SearchRuntime {
  /** The name and content searches, their pause before starting, and the scan still running on the back end. */
  readonly search: { readonly latest: LatestRequest; readonly debounce: Debouncer; running: number | null };
  /** The searches by meaning. */
  readonly semantic: LatestRequest;
}

export function createSearchRuntime(): SearchRuntime {
  return { search: { latest: latestRequest(), debounce: createDebouncer(), running: null }, semantic: latestRequest() };
}
