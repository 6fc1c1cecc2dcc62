import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge, deferred, settle } from '../../../test/fakeBridge';
import { setShell } from '../../shell';
import type { FileEntry } from '../../types';
import { createAppStore } from '../appStore';
import { canGoBack, canGoForward } from '../slices/navigation/state';
import { chooseLocation, goBack, goForward, goToCrumb, goUp, navigateTo, openEntry, refreshListing } from './goToFolder';

const file = (path: string, is_dir = false): FileEntry => ({
  name: path.split('/').pop()!,
  path,
  is_dir,
  size: 1,
  modified: 1,
  kind: is_dir ? 'folder' : 'text',
});

/** A back end whose folders are the keys of `tree`; other paths fail like the real listing. */
function backend(tree: Record<string, FileEntry[]>) {
  return createFakeBridge({
    list_directory: ({ path }) => {
      const p = String(path);
      if (!(p in tree)) throw `IO error: No such file or directory (os error 2): ${p}`;
      return tree[p];
    },
    open_in_system: () => null,
  });
}

const TREE = {
  '/': [file('/home', true)],
  '/home': [file('/home/u', true)],
  '/home/u': [file('/home/u/docs', true), file('/home/u/a.txt')],
  '/home/u/docs': [file('/home/u/docs/r.md')],
};

describe('navigateTo', () => {
  afterEach(() => setShell(null));

  it('lists the folder, makes it current and adds a history entry', async () => {
    const bridge = backend(TREE);
    setShell(bridge.shell);
    const store = createAppStore({ selection: new Set(['/x']) });
    expect(await navigateTo(store, '/home/u')).toBe(true);
    const s = store.get();
    expect(s.currentPath).toBe('/home/u');
    expect(s.entries.map((e) => e.name)).toEqual(['docs', 'a.txt']);
    expect(s.selection.size).toBe(0);
    expect(s.history).toEqual(['/home/u']);
    expect(s.historyIndex).toBe(0);
    expect(s.listing).toBe(false);
    expect(bridge.commands('list_directory')[0].args).toEqual({ path: '/home/u' });
  });

  it('ends searches, the search text, a tag filter and the select mode first', async () => {
    setShell(backend(TREE).shell);
    const store = createAppStore({
      searchText: 'abc',
      searchResults: [],
      semanticResults: [],
      contentSearchResults: [],
      tagFilter: 'Work',
      tagFilterEntries: [],
      selectMode: true,
      currentView: 'search',
    });
    await navigateTo(store, '/home');
    const s = store.get();
    expect([s.searchText, s.searchResults, s.semanticResults, s.contentSearchResults]).toEqual(['', null, null, null]);
    expect([s.tagFilter, s.tagFilterEntries, s.selectMode]).toEqual([null, null, false]);
    expect(s.currentView).toBe('search'); // the view is not changed by a listing
  });

  it.each([
    ['is listed', (d: ReturnType<typeof deferred<FileEntry[]>>) => d.resolve([file('/home/x')]), 0],
    ['cannot be listed', (d: ReturnType<typeof deferred<FileEntry[]>>) => d.reject('Not found: /home'), 1],
  ])(
    'ends the results, the filter and the select mode before the answer; the selection goes once the folder %s',
    async (_name, answer, left) => {
      const listing = deferred<FileEntry[]>();
      setShell(createFakeBridge({ list_directory: () => listing.promise }).shell);
      const store = createAppStore({
        searchText: 'abc',
        searchResults: [],
        tagFilter: 'Work',
        selectMode: true,
        selection: new Set(['/a']),
      });
      const listed = navigateTo(store, '/home');
      await settle();
      expect(store.get()).toMatchObject({ listing: true, searchText: '', searchResults: null, tagFilter: null, selectMode: false });
      expect(store.get().selection.size).toBe(1);
      answer(listing);
      await listed;
      expect(store.get().selection.size).toBe(left);
    },
  );

  it('on failure shows the error text and keeps folder, entries and history', async () => {
    setShell(backend(TREE).shell);
    const store = createAppStore();
    await navigateTo(store, '/home/u');
    expect(await navigateTo(store, '/gone')).toBe(false);
    const s = store.get();
    expect(s.listError).toBe('IO error: No such file or directory (os error 2): /gone');
    expect(s.currentPath).toBe('/home/u');
    expect(s.entries).toHaveLength(2);
    expect(s.history).toEqual(['/home/u']);
    expect(s.listing).toBe(false);
    await navigateTo(store, '/home');
    expect(store.get().listError).toBe('');
  });

  it('shows listing while the answer is awaited; the folder asked for last wins', async () => {
    const slow = deferred<FileEntry[]>();
    const bridge = createFakeBridge({
      list_directory: ({ path }) => (path === '/slow' ? slow.promise : [file('/fast/f')]),
    });
    setShell(bridge.shell);
    const store = createAppStore();
    const first = navigateTo(store, '/slow');
    await settle();
    expect(store.get().listing).toBe(true);
    await navigateTo(store, '/fast');
    slow.resolve([file('/slow/s')]);
    expect(await first).toBe(false);
    const s = store.get();
    expect(s.currentPath).toBe('/fast');
    expect(s.entries.map((e) => e.path)).toEqual(['/fast/f']);
    expect(s.history).toEqual(['/fast']);
    expect(s.listing).toBe(false);
  });

  it('keeps the newest listing whatever order the answers arrive in', async () => {
    const answers = new Map<string, ReturnType<typeof deferred<FileEntry[]>>>();
    const bridge = createFakeBridge({
      list_directory: ({ path }) => {
        const d = deferred<FileEntry[]>();
        answers.set(path as string, d);
        return d.promise;
      },
    });
    setShell(bridge.shell);
    const store = createAppStore();
    const calls = ['/a', '/b', '/c'].map((p) => navigateTo(store, p));
    await settle();
    // /c answers first, then the older ones; an older failure changes nothing either.
    answers.get('/c')!.resolve([file('/c/x')]);
    await calls[2];
    answers.get('/a')!.resolve([file('/a/x')]);
    answers.get('/b')!.reject('Not found: /b');
    await Promise.all(calls);
    const s = store.get();
    expect(s.currentPath).toBe('/c');
    expect(s.entries.map((e) => e.path)).toEqual(['/c/x']);
    expect(s.listError).toBe('');
    expect(s.history).toEqual(['/c']);
    expect(s.listing).toBe(false);
  });

  it('a listing in one store does not supersede one in another', async () => {
    const bridge = backend(TREE);
    setShell(bridge.shell);
    const a = createAppStore();
    const b = createAppStore();
    const listed = await Promise.all([navigateTo(a, '/home'), navigateTo(b, '/home/u')]);
    expect(listed).toEqual([true, true]);
    expect([a.get().currentPath, b.get().currentPath]).toEqual(['/home', '/home/u']);
  });

  it('a late failure of an older listing does not hide the newer one, and the newest failure shows', async () => {
    const first = deferred<FileEntry[]>();
    const bridge = createFakeBridge({
      list_directory: ({ path }) => {
        if (path === '/one') return first.promise;
        throw new Error('Not found: /two');
      },
    });
    setShell(bridge.shell);
    const store = createAppStore();
    const one = navigateTo(store, '/one');
    await navigateTo(store, '/two');
    expect(store.get().listError).toBe('Not found: /two');
    first.resolve([file('/one/x')]);
    await one;
    expect(store.get().currentPath).toBeNull();
    expect(store.get().listError).toBe('Not found: /two');
  });
});

describe('history moves', () => {
  afterEach(() => setShell(null));

  async function visited(...paths: string[]) {
    setShell(backend(TREE).shell);
    const store = createAppStore();
    for (const p of paths) await navigateTo(store, p);
    return store;
  }

  it('goes back and forward without adding entries', async () => {
    const store = await visited('/', '/home', '/home/u');
    expect(canGoBack(store.get())).toBe(true);
    expect(canGoForward(store.get())).toBe(false);
    await goBack(store);
    await goBack(store);
    expect(store.get().currentPath).toBe('/');
    expect(store.get().historyIndex).toBe(0);
    expect(canGoBack(store.get())).toBe(false);
    await goBack(store); // at the start: nothing
    expect(store.get().historyIndex).toBe(0);
    await goForward(store);
    expect(store.get().currentPath).toBe('/home');
    expect(store.get().history).toEqual(['/', '/home', '/home/u']);
    expect(canGoForward(store.get())).toBe(true);
  });

  it('drops the forward entries when a new folder is opened after going back', async () => {
    const store = await visited('/', '/home', '/home/u');
    await goBack(store);
    await goBack(store);
    await navigateTo(store, '/home/u/docs');
    expect(store.get().history).toEqual(['/', '/home/u/docs']);
    expect(canGoForward(store.get())).toBe(false);
  });

  it('moves the history position even when the folder can no longer be listed', async () => {
    const tree: Record<string, FileEntry[]> = { ...TREE };
    setShell(backend(tree).shell);
    const store = createAppStore();
    await navigateTo(store, '/home');
    await navigateTo(store, '/home/u');
    delete tree['/home'];
    await goBack(store);
    expect(store.get().historyIndex).toBe(0);
    expect(store.get().currentPath).toBe('/home/u');
    expect(store.get().listError).toMatch(/No such file/);
  });

  it('goes up with a history entry, and stops at the root', async () => {
    const store = await visited('/home/u/docs');
    await goUp(store);
    expect(store.get().currentPath).toBe('/home/u');
    expect(store.get().history).toEqual(['/home/u/docs', '/home/u']);
    await goUp(store);
    await goUp(store);
    await goUp(store);
    expect(store.get().currentPath).toBe('/');
  });

  it('goes to a breadcrumb segment with a history entry', async () => {
    const store = await visited('/home/u/docs');
    await goToCrumb(store, 0);
    expect(store.get().currentPath).toBe('/home');
    expect(store.get().historyIndex).toBe(1);
  });

  it('does nothing for up and breadcrumb without a current folder', async () => {
    const bridge = backend(TREE);
    setShell(bridge.shell);
    const store = createAppStore();
    await goUp(store);
    await goToCrumb(store, 0);
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });
});

describe('refresh and open', () => {
  afterEach(() => setShell(null));

  it('lists the current folder again without a history entry, ending a tag filter', async () => {
    const bridge = backend(TREE);
    setShell(bridge.shell);
    const store = createAppStore();
    await navigateTo(store, '/home');
    await navigateTo(store, '/home/u');
    store.set({ tagFilter: 'Work', searchText: 'a' });
    await refreshListing(store);
    expect(bridge.commands('list_directory').map((c) => c.args.path)).toEqual(['/home', '/home/u', '/home/u']);
    expect(store.get().history).toEqual(['/home', '/home/u']);
    expect(store.get().tagFilter).toBeNull();
    expect(store.get().searchText).toBe('');
  });

  it('skips the refresh when no folder is current', async () => {
    const bridge = backend(TREE);
    setShell(bridge.shell);
    await refreshListing(createAppStore());
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });

  it('opens a folder by listing it and a file with its application, ignoring a failure', async () => {
    const bridge = createFakeBridge({
      list_directory: () => [],
      open_in_system: () => {
        throw 'Failed to open in system: no handler';
      },
    });
    setShell(bridge.shell);
    const store = createAppStore();
    await openEntry(store, file('/home/u/docs', true));
    expect(store.get().currentPath).toBe('/home/u/docs');
    await expect(openEntry(store, file('/home/u/a.txt'))).resolves.toBeUndefined();
    expect(bridge.commands('open_in_system')[0].args).toEqual({ path: '/home/u/a.txt' });
    expect(store.get().currentPath).toBe('/home/u/docs');
  });

  it('a sidebar place is highlighted, closes the drawer, and an empty path lists the root', async () => {
    setShell(backend(TREE).shell);
    const store = createAppStore({ drawerOpen: true, currentView: 'duplicates' });
    await chooseLocation(store, { label: 'Home', icon_type: 'home', path: '' });
    expect(store.get().currentPath).toBe('/');
    expect(store.get().activeLocation).toBe('');
    expect(store.get().drawerOpen).toBe(false);
    expect(store.get().currentView).toBe('duplicates');
  });
});
