import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, settle, type Handler } from '../../../../test/fakeBridge';
import { indexProgress } from '../../../../test/indexProgress';
import { setLocale } from '../../../i18n';
import { setShell, type IndexProgressPayload } from '../../../shell';
import { createAppStore, openModal, type AppStore } from '../..';
import type { VectorIndexStatus } from '../../../types';
import {
  addIndexFolder,
  BUILD_FINISH_DELAY_MS,
  BUILD_SILENCE_MS,
  BUILD_STARTED,
  buildIndexFor,
  buildIndexFromMenu,
  cancelIndexBuild,
  DOWNLOAD_CLEAR_MS,
  removeIndexFolder,
  startModelDownload,
} from './operations';
import { buildIndexHere, startBuildFromHub } from '../../flows/buildIndexHere';

function status(roots: string[] = [], patch: Partial<VectorIndexStatus> = {}): VectorIndexStatus {
  return {
    model_downloaded: true,
    tokenizer_downloaded: true,
    model_size: 100,
    tokenizer_size: 10,
    is_index_loaded: roots.length > 0,
    indexed_file_count: roots.length * 3,
    indexed_chunk_count: roots.length * 5,
    indexed_root: null,
    indexed_roots: roots.map((root) => ({ root, file_count: 3, chunk_count: 5 })),
    ...patch,
  };
}

function progress(patch: Partial<IndexProgressPayload>): IndexProgressPayload {
  return indexProgress({ phase: 'fulltext', ...patch });
}

function setup(handlers: Record<string, Handler> = {}, state: Parameters<typeof createAppStore>[0] = {}) {
  const bridge = createFakeBridge({
    get_vector_index_status: () => status(['/home/u/docs']),
    build_vector_index: () => BUILD_STARTED,
    cancel_index_build: () => 'Index build cancelling',
    semantic_search: () => [{ name: 'hit.txt', path: '/home/u/docs/hit.txt', is_dir: false, size: 1, modified: 0, kind: 'text' }],
    ...handlers,
  });
  setShell(bridge.shell);
  const store: AppStore = createAppStore({ currentPath: '/home/u/docs', indexStatus: status(), ...state });
  return { bridge, store };
}

/** Emits `index-progress` and lets the handlers run. */
async function emit(bridge: ReturnType<typeof createFakeBridge>, p: IndexProgressPayload) {
  bridge.emit('index-progress', p);
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  setLocale('en', null);
});
afterEach(() => {
  vi.useRealTimers();
  setShell(null);
});

describe('index build', () => {
  it('follows the progress and ends 1.5 s after the end-of-build event', async () => {
    const { bridge, store } = setup();
    openModal(store, 'ai-search-index-build');
    expect(await buildIndexHere(store)).toBe(true);
    expect(bridge.commands('build_vector_index').map((c) => c.args)).toEqual([{ root: '/home/u/docs' }]);
    expect(store.get()).toMatchObject({ indexBuilding: true, indexProgressText: 'Creating index…' });

    await emit(bridge, progress({ phase: 'native', processed: 40, total: 120, estimated_remaining_secs: 75.2 }));
    expect(store.get()).toMatchObject({
      indexProgressPercent: 33,
      indexProgressText: 'Extracting full-text (native index first) 40/120 (33%)  ⏱ ~2 min',
    });

    await emit(bridge, progress({ processed: 3, total: 3, file_count: 3, chunk_count: 5 }));
    expect(store.get()).toMatchObject({ indexBuilding: true, indexProgressPercent: 100 });

    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    await settle();
    expect(store.get()).toMatchObject({ indexBuilding: false, indexProgressText: '', indexProgressPercent: 0, modal: null });
    expect(store.get().toastMessage).toBe('Index built: 3 files, 5 chunks');
    expect(store.get().indexStatus?.indexed_roots.map((r) => r.root)).toEqual(['/home/u/docs']);

    await emit(bridge, progress({ phase: 'scan', processed: 99, total: 0 }));
    expect(store.get()).toMatchObject({ indexBuilding: false, indexProgressText: '' });
  });

  it('does not take the last office batch\'s "fulltext" event for the end when the text files follow', async () => {
    const { bridge, store } = setup();
    await buildIndexHere(store);
    for (const p of [
      progress({ phase: 'scan', processed: 0, total: 5 }),
      progress({ phase: 'native', processed: 0, total: 1 }),
      progress({ phase: 'fulltext', processed: 1, total: 1, file_count: 1, chunk_count: 1 }),
      progress({ phase: 'native', processed: 1, total: 1, file_count: 1, chunk_count: 1 }),
    ]) {
      await emit(bridge, p);
    }
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get()).toMatchObject({ indexBuilding: true, toastMessage: '' });
    await emit(bridge, progress({ phase: 'fulltext', processed: 4, total: 4, file_count: 5, chunk_count: 6 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get()).toMatchObject({ indexBuilding: false, toastMessage: 'Index built: 5 files, 6 chunks' });
  });

  it('reports a failed build from the end event with one item and errors, and closes the dialog', async () => {
    const { bridge, store } = setup();
    openModal(store, 'ai-search-index-build');
    await buildIndexHere(store);
    await emit(bridge, progress({ processed: 1, total: 1, errors: 1 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get()).toMatchObject({
      indexBuilding: false,
      modal: null,
      toastMessage: 'Index build failed: 1 error occurred during indexing',
    });
  });

  it('runs the search typed before the build once it is done', async () => {
    const { bridge, store } = setup({}, { searchText: 'cats' });
    openModal(store, 'ai-search-index-build');
    await buildIndexHere(store);
    store.set({ searchText: 'changed meanwhile' });
    await emit(bridge, progress({ processed: 2, total: 2, file_count: 2, chunk_count: 2 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    await settle();
    expect(bridge.commands('semantic_search').map((c) => c.args)).toEqual([{ query: 'cats', maxResults: 50 }]);
    expect(store.get()).toMatchObject({ currentView: 'search', modal: null });
    expect(store.get().semanticResults).toHaveLength(1);
  });

  it('leaves a dialog the user opened meanwhile alone', async () => {
    const { bridge, store } = setup();
    await buildIndexHere(store);
    openModal(store, 'new-folder');
    await emit(bridge, progress({ processed: 2, total: 2 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get().modal).toBe('new-folder');
  });

  it('ends at once with the error when the build cannot start', async () => {
    const { store } = setup({
      build_vector_index: () => {
        throw new Error('Model not downloaded, please download first');
      },
    });
    expect(await buildIndexFor(store, '/x')).toBe(false);
    expect(store.get()).toMatchObject({
      indexBuilding: false,
      indexProgressText: '',
      toastMessage: 'Index build failed: Model not downloaded, please download first',
    });
  });

  it('ends when the back end answers that the index already exists, since no event will come', async () => {
    const { bridge, store } = setup({ build_vector_index: () => 'Index already exists: 4 files (9 chunks)' });
    openModal(store, 'ai-search-index-build');
    expect(await buildIndexHere(store)).toBe(true);
    await settle();
    expect(store.get()).toMatchObject({ indexBuilding: false, modal: null, toastMessage: 'Index already exists: 4 files (9 chunks)' });
    expect(bridge.commands('get_vector_index_status')).toHaveLength(1);
  });

  it.each([
    ['the current folder', (s: AppStore) => buildIndexHere(s)],
    ['a given folder', (s: AppStore) => buildIndexFor(s, '/other')],
  ])('refuses a second build of %s while one runs', async (_name, second) => {
    const { bridge, store } = setup();
    await buildIndexFor(store, '/home/u/docs');
    expect(await second(store)).toBe(false);
    expect(bridge.commands('build_vector_index')).toHaveLength(1);
    expect(store.get()).toMatchObject({ indexBuilding: true, toastMessage: 'An index build is already running' });
  });

  it('stops showing a build that falls silent, with a message', async () => {
    const { bridge, store } = setup();
    await buildIndexHere(store);
    await vi.advanceTimersByTimeAsync(BUILD_SILENCE_MS - 1000);
    await emit(bridge, progress({ processed: 1, total: 9 }));
    await vi.advanceTimersByTimeAsync(BUILD_SILENCE_MS - 1000);
    expect(store.get().indexBuilding).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.get()).toMatchObject({ indexBuilding: false, toastMessage: 'The index build stopped reporting progress; check the log' });
    await emit(bridge, progress({ processed: 2, total: 9 }));
    expect(store.get().indexProgressText).toBe('');
  });

  it('cancels the running build of its folder and reports the end as cancelled', async () => {
    const { bridge, store } = setup();
    await buildIndexFor(store, '/data/big');
    await cancelIndexBuild(store);
    await cancelIndexBuild(store);
    expect(bridge.commands('cancel_index_build').map((c) => c.args)).toEqual([{ root: '/data/big' }]);
    expect(store.get().indexCancelling).toBe(true);
    await emit(bridge, progress({ processed: 1, total: 1, file_count: 2 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get()).toMatchObject({ indexBuilding: false, indexCancelling: false, toastMessage: 'Index build cancelled' });
  });

  it('shows a refused cancel and goes on following the build', async () => {
    const { bridge, store } = setup({
      cancel_index_build: () => {
        throw new Error('No index build running: /data/big');
      },
    });
    await buildIndexFor(store, '/data/big');
    await cancelIndexBuild(store);
    expect(store.get()).toMatchObject({
      indexBuilding: true,
      indexCancelling: false,
      toastMessage: 'Operation failed: No index build running: /data/big',
    });
    await emit(bridge, progress({ processed: 3, total: 3, file_count: 3, chunk_count: 3 }));
    await vi.advanceTimersByTimeAsync(BUILD_FINISH_DELAY_MS);
    expect(store.get().toastMessage).toBe('Index built: 3 files, 3 chunks');
  });
});

describe('starting a build from the AI popover', () => {
  it.each([
    ['the model is there: the build dialog and a build', status(), 'ai-search-index-build', 1],
    ['the model is missing: the download dialog only', status([], { tokenizer_downloaded: false }), 'ai-search-model-download', 0],
  ])('%s', async (_name, indexStatus, modal, builds) => {
    const { bridge, store } = setup({}, { indexStatus, aiHubOpen: true });
    startBuildFromHub(store);
    await settle();
    expect(store.get()).toMatchObject({ modal, aiHubOpen: false });
    expect(bridge.commands('build_vector_index')).toHaveLength(builds);
  });
});

describe("the context menu's Build AI Index", () => {
  it.each([
    ['builds the folder when the model is there', {}, [{ root: '/home/u/docs/sub' }], null],
    ['opens the download without the model', { indexStatus: status([], { model_downloaded: false }) }, [], 'ai-search-model-download'],
    ['does nothing while a build runs', { indexBuilding: true }, [], null],
  ])('%s', async (_name, state, builds, modal) => {
    const { bridge, store } = setup({}, state);
    buildIndexFromMenu(store, '/home/u/docs/sub');
    await settle();
    expect(bridge.commands('build_vector_index').map((c) => c.args)).toEqual(builds);
    expect(store.get().modal).toBe(modal);
  });
});

describe('indexed folders', () => {
  const picked = (path: string | null) => () => Promise.resolve(path);

  it('refuses a folder inside an indexed one and changes nothing', async () => {
    const { bridge, store } = setup({}, { indexStatus: status(['/home/u/docs']) });
    await addIndexFolder(store, picked('/home/u/docs/sub'));
    expect(store.get().toastMessage).toBe('Folder overlaps an indexed folder');
    expect(bridge.calls.filter((c) => !c.cmd.startsWith('plugin:'))).toEqual([]);
  });

  it('loads an existing index of the chosen folder', async () => {
    const { bridge, store } = setup(
      { load_existing_index: () => status(['/home/u/docs', '/home/u/doc']) },
      { indexStatus: status(['/home/u/docs']) },
    );
    await addIndexFolder(store, picked('/home/u/doc'));
    expect(bridge.commands('load_existing_index').map((c) => c.args)).toEqual([{ root: '/home/u/doc' }]);
    expect(store.get().indexStatus?.indexed_roots).toHaveLength(2);
    expect(store.get().toastMessage).toBe('Added to index');
  });

  it('builds a folder that has no index yet', async () => {
    const { bridge, store } = setup({
      load_existing_index: () => {
        throw new Error('no index database');
      },
    });
    await addIndexFolder(store, picked('/new'));
    expect(bridge.commands('build_vector_index').map((c) => c.args)).toEqual([{ root: '/new' }]);
    expect(store.get()).toMatchObject({ indexBuilding: true, toastMessage: 'Added to index' });
  });

  it('shows a busy list of indexed folders instead of building', async () => {
    const busy = 'the list of indexed folders is busy; try again later (/h/.sorvanta/index_roots.json.lock is locked)';
    const { bridge, store } = setup({
      load_existing_index: () => {
        throw new Error(busy);
      },
    });
    await addIndexFolder(store, picked('/new'));
    expect(bridge.commands('build_vector_index')).toEqual([]);
    expect(store.get().toastMessage).toBe(`Operation failed: ${busy}`);
  });

  it('does nothing without a choice or while a build runs', async () => {
    const { bridge, store } = setup();
    await addIndexFolder(store, picked(null));
    store.set({ indexBuilding: true });
    const pick = vi.fn(picked('/x'));
    await addIndexFolder(store, pick);
    expect(pick).not.toHaveBeenCalled();
    expect(bridge.calls.filter((c) => !c.cmd.startsWith('plugin:'))).toEqual([]);
  });

  it('removes a folder, or shows why it could not', async () => {
    const { store } = setup({ remove_index_root: () => status([]) }, { indexStatus: status(['/a']) });
    await removeIndexFolder(store, '/a');
    expect(store.get()).toMatchObject({ toastMessage: 'Indexed folder removed', indexStatus: { indexed_roots: [] } });

    setShell(createFakeBridge({}).shell);
    await removeIndexFolder(store, '/a');
    expect(store.get().toastMessage).toBe('Operation failed: unknown command remove_index_root');
  });
});

describe('model download', () => {
  it('follows both files and asks for the status at the end', async () => {
    let answer!: () => void;
    const { bridge, store } = setup(
      {
        download_embedding_model: () => new Promise<string>((res) => (answer = () => res('Model downloaded'))),
        get_vector_index_status: () => status(),
      },
      { indexStatus: status([], { model_downloaded: false }) },
    );
    const done = startModelDownload(store);
    await settle();
    bridge.emit('model-download-progress', { pct: 0, downloaded: 0, total: 0, is_tokenizer: false, source: '127.0.0.1' });
    bridge.emit('model-download-progress', { pct: 42, downloaded: 42, total: 100, is_tokenizer: false, source: '' });
    expect(store.get()).toMatchObject({
      modelDownloading: true,
      modelDownloadPercent: 42,
      modelDownloadFile: 'model',
      modelDownloadSource: '127.0.0.1',
    });
    bridge.emit('model-download-progress', { pct: 7, downloaded: 1, total: 9, is_tokenizer: true, source: 'mirror' });
    expect(store.get()).toMatchObject({ modelDownloadPercent: 7, modelDownloadFile: 'tokenizer', modelDownloadSource: 'mirror' });
    answer();
    await done;
    expect(store.get()).toMatchObject({ modelDownloading: true, modelDownloadPercent: 100, indexStatus: { model_downloaded: true } });
    bridge.emit('model-download-progress', { pct: 3, downloaded: 0, total: 0, is_tokenizer: false, source: '' });
    expect(store.get().modelDownloadPercent).toBe(100);
    await vi.advanceTimersByTimeAsync(DOWNLOAD_CLEAR_MS);
    expect(store.get()).toMatchObject({ modelDownloading: false, modelDownloadPercent: 0 });
  });

  it('shows a failure and keeps the status as it was', async () => {
    const before = status([], { model_downloaded: false });
    const { store } = setup(
      {
        download_embedding_model: () => {
          throw new Error('Download failed: HTTP 404');
        },
      },
      { indexStatus: before },
    );
    await startModelDownload(store);
    expect(store.get()).toMatchObject({ toastMessage: 'Model download failed: Download failed: HTTP 404', indexStatus: before });
    await vi.advanceTimersByTimeAsync(DOWNLOAD_CLEAR_MS);
    expect(store.get().modelDownloading).toBe(false);
  });
});
