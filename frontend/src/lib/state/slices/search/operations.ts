import type { AppStore } from '../../appStore';
import { showView } from '../../page/operations';
import { SEARCH_PAGE, type SearchRuntime, type SearchScope } from './state';
import { cancelStreamingFlow, cancelTask, runStreamingFlow } from '../../../streaming';
import type { FileContentSearchResult, FileEntry } from '../../../types';

/** Stops the scan still running, so a superseded or cleared search does not scan on unseen. */
function stopRunningScan(rt: SearchRuntime['search']): void {
  if (rt.running !== null) cancelTask(rt.running);
  rt.running = null;
}

const CLEARED = {
  nameSearching: false,
  contentSearching: false,
  searchResults: null,
  contentSearchResults: null,
  semanticResults: null,
  searchSnapshot: null,
} as const;

/** Empties the results (the box holds `text`) and goes back to the files; a running scan is cancelled. */
export function clearSearch(store: AppStore, text = ''): void {
  const rt = store.runtime.search;
  rt.debounce.cancel();
  stopRunningScan(rt);
  rt.latest.drop();
  store.set({ ...CLEARED, searchText: text });
  showView(store, 'files');
}

/** The stop button: cancels the scan; the rows already shown stay. */
export function cancelSearch(store: AppStore): void {
  const rt = store.runtime.search;
  cancelStreamingFlow(rt.latest);
  rt.running = null;
  store.set({ nameSearching: false, contentSearching: false });
}

/**
 * A change of the box: the blank text clears; other text is kept, and the results of
 * another kind of search go. True when a search is due.
 */
export function keepSearchText(store: AppStore, text: string): boolean {
  store.runtime.search.debounce.cancel();
  if (text.trim() === '') {
    clearSearch(store, text);
    return false;
  }
  store.set({ searchText: text, semanticResults: null });
  if (store.get().aiMode) store.set({ searchResults: null, contentSearchResults: null });
  return true;
}

/** Runs `search` after `delay` ms unless the box changes first. */
export function searchAfterPause(store: AppStore, search: () => void, delay: number): void {
  store.runtime.search.debounce.schedule(search, delay);
}

/** A search starts at once: the pending one is dropped. */
export function dropSearchPause(store: AppStore): void {
  store.runtime.search.debounce.cancel();
}

/** The AI switch: on, the results of the other searches go. */
export function switchAiMode(store: AppStore, on: boolean): void {
  if (!on) store.set({ aiMode: false, semanticResults: null });
  else store.set({ aiMode: true, contentSearchMode: false, searchResults: null, contentSearchResults: null, searchSnapshot: null });
}

export function setSearchScope(store: AppStore, scope: SearchScope): void {
  if (store.get().searchScope === scope) return;
  store.set({ searchScope: scope });
  const { searchText } = store.get();
  if (searchText.trim() === '') return;
  store.runtime.search.debounce.cancel();
  void runSearch(store, searchText, scope);
}

export function setContentSearchMode(store: AppStore, on: boolean): void {
  const wasAi = store.get().aiMode;
  store.set({ contentSearchMode: on, ...(on ? { semanticResults: null, aiMode: false } : {}) });
  const { searchText } = store.get();
  if (searchText.trim() === '' || wasAi) return;
  store.runtime.search.debounce.cancel();
  void runSearch(store, searchText);
}

/** The name or content search, by the mode at the moment of the call, with streamed rows. */
export async function runSearch(store: AppStore, text: string, scope?: SearchScope): Promise<void> {
  const { currentPath, contentSearchMode, searchScope } = store.get();
  if (!currentPath || text.trim() === '') return;
  const rt = store.runtime.search;
  stopRunningScan(rt);
  const chosenScope = scope ?? searchScope;
  // A navigation empties the box and drops the results; rows still arriving then stay out.
  const dropped = () => store.get().searchText === '';
  const appendEntries = (items: FileEntry[]) => {
    if (!dropped()) store.set((s) => ({ searchResults: [...(s.searchResults ?? []), ...items] }));
  };
  const appendMatches = (items: FileContentSearchResult[]) => {
    if (!dropped()) store.set((s) => ({ contentSearchResults: [...(s.contentSearchResults ?? []), ...items] }));
  };
  const onStart = (id: number) => {
    rt.running = id;
    store.set({
      searchSnapshot: null,
      semanticResults: null,
      nameSearching: !contentSearchMode,
      contentSearching: contentSearchMode,
      searchShown: SEARCH_PAGE,
      contentShown: SEARCH_PAGE,
      searchResults: contentSearchMode ? null : [],
      contentSearchResults: [],
    });
    showView(store, 'search');
  };
  const onFinally = (id: number, current: boolean) => {
    if (rt.running === id) rt.running = null;
    if (current) store.set({ nameSearching: false, contentSearching: false });
  };
  if (contentSearchMode) {
    await runStreamingFlow({
      latest: rt.latest,
      command: 'search_file_content',
      idArg: 'taskId',
      args: { root: currentPath, pattern: text, maxDepth: 20, scope: chosenScope },
      streams: [{ event: 'content-search-partial', idKey: 'task_id', items: (p) => p.results, deliver: appendMatches }],
      onStart,
      onFinally,
    });
    return;
  }
  await runStreamingFlow({
    latest: rt.latest,
    command: 'search_files',
    idArg: 'searchId',
    args: { root: currentPath, options: { pattern: text, max_depth: 10, include_hidden: false }, scope: chosenScope },
    streams: [{ event: 'search-files-partial', idKey: 'search_id', items: (p) => p.entries, deliver: appendEntries }],
    onStart,
    onFinally,
  });
}

/** Leaving the results for a folder: the scan stops and the results are saved for the return bar. */
export function saveSearchSnapshot(store: AppStore): void {
  const s = store.get();
  if (s.nameSearching || s.contentSearching) cancelSearch(store);
  const now = store.get();
  store.set({
    searchSnapshot: {
      query: now.searchText,
      contentSearchMode: now.contentSearchMode,
      searchScope: now.searchScope,
      searchResults: now.searchResults,
      semanticResults: now.semanticResults,
      contentSearchResults: now.contentSearchResults,
      searchShown: now.searchShown,
      contentShown: now.contentShown,
    },
  });
}

/** The saved results come back into the box and the lists; false when none were saved. No search runs. */
export function restoreSearchSnapshot(store: AppStore): boolean {
  const snap = store.get().searchSnapshot;
  if (!snap) return false;
  const { query, ...fields } = snap;
  store.set({ ...fields, searchText: query, searchSnapshot: null });
  return true;
}

/** The return bar's ✕: the saved results go. */
export function closeReturnBar(store: AppStore): void {
  store.set({ searchSnapshot: null });
}

/** "Load More" under the name search's results. */
export function showMoreNameResults(store: AppStore): void {
  store.set((s) => ({ searchShown: s.searchShown + SEARCH_PAGE }));
}

/** "Load More" under the content search's results. */
export function showMoreContentResults(store: AppStore): void {
  store.set((s) => ({ contentShown: s.contentShown + SEARCH_PAGE }));
}

/** The panel's back button: the results go; a running scan is cancelled. */
export function backToFiles(store: AppStore): void {
  clearSearch(store);
}
