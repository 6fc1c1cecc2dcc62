import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../shell';
import { createAppStore } from '..';
import { createFakeBridge, deferred, settle } from '../../../test/fakeBridge';
import { clearSearch } from '../slices/search/operations';
import { setLocale } from '../../i18n';
import { SEMANTIC_SEARCH_DELAY_MS } from '../../search/debounce';
import type { VectorIndexStatus } from '../../types';
import { setAiMode, submitSearch, typeSearchText } from './searchBox';

function setup() {
  const scans: ReturnType<typeof deferred>[] = [];
  const bridge = createFakeBridge({
    search_files: () => {
      const d = deferred();
      scans.push(d);
      return d.promise;
    },
    cancel_task: () => null,
  });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/home/u' });
  return { bridge, store, scans };
}

describe('search flow', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    setShell(null);
  });

  it('starts the name search 500 ms after the last keystroke and streams its rows', async () => {
    const { bridge, store } = setup();
    typeSearchText(store, 'no');
    vi.advanceTimersByTime(300);
    typeSearchText(store, 'note');
    vi.advanceTimersByTime(499);
    await settle();
    expect(bridge.commands('search_files')).toHaveLength(0);
    vi.advanceTimersByTime(1);
    await settle();
    const [call] = bridge.commands('search_files');
    expect(call.args).toMatchObject({ root: '/home/u', options: { pattern: 'note', max_depth: 10 }, scope: 'cwd' });
    expect(store.get().currentView).toBe('search');
    const id = (call.args as { searchId: number }).searchId;
    bridge.emit('search-files-partial', { search_id: id, entries: [{ name: 'note.txt', path: '/home/u/note.txt' }] });
    bridge.emit('search-files-partial', { search_id: id + 99, entries: [{ name: 'other', path: '/x' }] });
    vi.advanceTimersByTime(200);
    await settle();
    expect(store.get().searchResults?.map((e) => e.path)).toEqual(['/home/u/note.txt']);

    store.set({ searchText: '', searchResults: null });
    bridge.emit('search-files-partial', { search_id: id, entries: [{ name: 'late.txt', path: '/home/u/late.txt' }] });
    vi.advanceTimersByTime(200);
    await settle();
    expect(store.get().searchResults).toBeNull();
  });

  it('cancels the task of a superseded search and of a cleared one', async () => {
    const { bridge, store } = setup();
    typeSearchText(store, 'a');
    vi.advanceTimersByTime(500);
    await settle();
    typeSearchText(store, 'ab');
    vi.advanceTimersByTime(500);
    await settle();
    const ids = bridge.commands('search_files').map((c) => (c.args as { searchId: number }).searchId);
    expect(bridge.commands('cancel_task').map((c) => c.args)).toEqual([{ taskId: ids[0] }]);
    clearSearch(store);
    await settle();
    expect(bridge.commands('cancel_task').map((c) => c.args)).toEqual([{ taskId: ids[0] }, { taskId: ids[1] }]);
    expect(store.get()).toMatchObject({ currentView: 'files', searchText: '', searchResults: null, nameSearching: false });
  });
});

describe('the box in AI mode', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    setLocale('en');
  });
  afterEach(() => {
    vi.useRealTimers();
    setShell(null);
  });

  const status = (root: string | null): VectorIndexStatus => ({
    model_downloaded: true,
    tokenizer_downloaded: true,
    model_size: 1,
    tokenizer_size: 1,
    is_index_loaded: root !== null,
    indexed_file_count: 1,
    indexed_chunk_count: 1,
    indexed_root: null,
    indexed_roots: root === null ? [] : [{ root, file_count: 1, chunk_count: 1 }],
  });

  function setupAi(indexed: string | null) {
    const bridge = createFakeBridge({
      get_vector_index_status: () => status(indexed),
      semantic_search: () => [],
      search_files: () => null,
    });
    setShell(bridge.shell);
    const store = createAppStore({ currentPath: '/home/u', aiMode: true, indexStatus: status(indexed), searchResults: [] });
    return { bridge, store };
  }

  it.each([
    ['an indexed folder searches by meaning after the pause', '/home/u', 1],
    ['a folder without an index searches nothing', null, 0],
  ])('typing in %s', async (_name, indexed, searches) => {
    const { bridge, store } = setupAi(indexed);
    typeSearchText(store, 'cats');
    expect(store.get()).toMatchObject({ searchText: 'cats', searchResults: null, contentSearchResults: null });
    vi.advanceTimersByTime(SEMANTIC_SEARCH_DELAY_MS);
    await settle();
    expect(bridge.commands('semantic_search')).toHaveLength(searches);
    expect(bridge.commands('search_files')).toHaveLength(0);
  });

  it('Enter searches by meaning at once and drops the pending search', async () => {
    const { bridge, store } = setupAi('/home/u');
    typeSearchText(store, 'cats');
    submitSearch(store);
    await settle();
    vi.advanceTimersByTime(SEMANTIC_SEARCH_DELAY_MS);
    await settle();
    expect(bridge.commands('semantic_search').map((c) => c.args)).toEqual([{ query: 'cats', maxResults: 50 }]);
  });

  it.each([
    ['without an index asks for the status and says what the first use needs', null, 1, 'First-time use requires'],
    ['with an index loaded for the folder asks nothing', '/home/u', 0, ''],
  ])('the switch turned on %s', async (_name, indexed, asked, message) => {
    const { bridge, store } = setupAi(indexed);
    store.set({ aiMode: false, contentSearchMode: true });
    await setAiMode(store, true);
    expect(store.get()).toMatchObject({ aiMode: true, contentSearchMode: false, searchResults: null });
    expect(bridge.commands('get_vector_index_status')).toHaveLength(asked);
    expect(store.get().toastMessage).toContain(message);
  });
});
