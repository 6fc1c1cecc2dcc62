import { afterEach, describe, expect, it } from 'vitest';
import { setShell } from '../../shell';
import { createAppStore } from '..';
import { createFakeBridge, settle } from '../../../test/fakeBridge';
import { runSemanticSearch } from './searchByMeaning';

const status = (roots: { root: string; file_count: number }[], loaded = true) => ({
  model_downloaded: true,
  tokenizer_downloaded: true,
  model_size: 1,
  tokenizer_size: 1,
  is_index_loaded: loaded,
  indexed_file_count: 1,
  indexed_chunk_count: 1,
  indexed_root: null,
  indexed_roots: roots.map((r) => ({ ...r, chunk_count: 1 })),
});

function setup(initial: ReturnType<typeof status>, loaded: ReturnType<typeof status>) {
  const bridge = createFakeBridge({
    get_vector_index_status: () => initial,
    load_existing_index: () => loaded,
    semantic_search: () => [{ name: 'hit.txt', path: '/a/foo/hit.txt', is_dir: false, size: 1, modified: 0, kind: 'text' }],
    build_vector_index: () => 'Index build started in background',
  });
  setShell(bridge.shell);
  return { bridge, store: createAppStore({ currentPath: '/a/foo', searchText: 'cats', aiMode: true }) };
}

describe('semantic search', () => {
  afterEach(() => setShell(null));

  it('searches when a loaded index holds the folder', async () => {
    const { bridge, store } = setup(status([{ root: '/a', file_count: 3 }]), status([]));
    await runSemanticSearch(store);
    await settle();
    expect(bridge.commands('semantic_search').map((c) => c.args)).toEqual([{ query: 'cats', maxResults: 50 }]);
    expect(store.get()).toMatchObject({ currentView: 'search', semanticSearching: false });
    expect(store.get().semanticResults).toHaveLength(1);
  });

  it('does not take "/a/fo" for a parent of "/a/foo" and builds the index here instead', async () => {
    const { bridge, store } = setup(status([{ root: '/a/fo', file_count: 3 }]), status([{ root: '/a/fo', file_count: 3 }]));
    await runSemanticSearch(store);
    await settle();
    expect(bridge.commands('load_existing_index').map((c) => c.args)).toEqual([{ root: '/a/foo' }]);
    expect(bridge.commands('semantic_search')).toHaveLength(0);
    expect(bridge.commands('build_vector_index').map((c) => c.args)).toEqual([{ root: '/a/foo' }]);
  });

  it('opens the model download when the model is missing', async () => {
    const { bridge, store } = setup({ ...status([]), model_downloaded: false }, status([]));
    await runSemanticSearch(store);
    expect(store.get().modal).toBe('ai-search-model-download');
    expect(bridge.commands('semantic_search')).toHaveLength(0);
  });
});
