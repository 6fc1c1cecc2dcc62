import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../shell';
import { createAppStore } from '..';
import { createFakeBridge, deferred, settle } from '../../../test/fakeBridge';
import { clearSearch } from '../slices/search/operations';
import { typeSearchText } from './searchBox';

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
