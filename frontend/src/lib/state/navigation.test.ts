import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge, deferred, settle } from '../../test/fakeBridge';
import { setShell } from '../shell';
import type { FileEntry } from '../types';
import { canGoBack, canGoForward, createAppStore } from './appState';
import { chooseLocation, goBack, goForward, goToCrumb, goUp, navigateTo, openEntry, refreshListing } from './navigation';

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
