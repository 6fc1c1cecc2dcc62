import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge } from '../../../test/fakeBridge';
import { setShell } from '../../shell';
import type { FileEntry } from '../../types';
import { createAppStore } from '../appStore';
import { openResultFolder, returnToSearch } from './resultFolder';

const folder: FileEntry = { name: 'reports', path: '/home/u/reports', is_dir: true, size: 0, modified: 0, kind: 'folder' };

describe('a folder opened from the search results', () => {
  afterEach(() => setShell(null));

  it('keeps the results for the return bar, shows the files and lists the folder', async () => {
    const listed: FileEntry[] = [{ ...folder, name: 'q1.pdf', path: '/home/u/reports/q1.pdf', is_dir: false, kind: 'pdf' }];
    const bridge = createFakeBridge({ list_directory: () => listed });
    setShell(bridge.shell);
    const store = createAppStore({ currentView: 'search', searchText: 'rep', searchResults: [folder] });
    await openResultFolder(store, folder);
    expect(bridge.commands('list_directory').map((c) => c.args)).toEqual([{ path: '/home/u/reports' }]);
    expect(store.get()).toMatchObject({ currentView: 'files', currentPath: '/home/u/reports', entries: listed, searchText: '' });
    expect(store.get().searchSnapshot).toMatchObject({ query: 'rep', searchResults: [folder] });
  });

  it('comes back to the kept results with the return bar, over a tag filter chosen meanwhile', async () => {
    setShell(createFakeBridge({ list_directory: () => [] }).shell);
    const store = createAppStore({ currentView: 'search', searchText: 'rep', searchResults: [folder] });
    await openResultFolder(store, folder);
    store.set({ tagFilter: 'Work', tagFilterEntries: [] });
    returnToSearch(store);
    expect(store.get()).toMatchObject({
      currentView: 'search',
      searchText: 'rep',
      searchResults: [folder],
      searchSnapshot: null,
      tagFilter: null,
      tagFilterEntries: null,
    });
  });

  it('the return bar does nothing without kept results', () => {
    const store = createAppStore({ currentView: 'files', tagFilter: 'Work' });
    returnToSearch(store);
    expect(store.get()).toMatchObject({ currentView: 'files', tagFilter: 'Work' });
  });
});
