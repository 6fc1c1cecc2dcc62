import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../shell';
import type { AppStore } from '../appStore';
import { args, entry, setup } from '../../../test/browserScene';
import { deferred, settle } from '../../../test/fakeBridge';
import { startInlineRename } from '../slices/files/operations';
import { commitInlineRename, copyDroppedFiles, moveByDrop, pasteInto, pasteSource } from './browserChanges';

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => {
  vi.useRealTimers();
  setShell(null);
});

describe('rename in place', () => {
  const editing = (store: AppStore, text: string) => {
    startInlineRename(store, store.get().entries[0]);
    store.set({ inlineRenameText: text });
  };

  it.each([['a.txt'], ['   '], ['  a.txt  ']])('makes no call for %j and ends the edit', async (text) => {
    const { bridge, store } = setup({ rename_item: () => '/home/u/x' }, { entries: [entry('/home/u/a.txt')] });
    editing(store, text);
    await commitInlineRename(store);
    expect(bridge.commands('rename_item')).toHaveLength(0);
    expect(store.get().inlineRenamePath).toBeNull();
  });

  it('renames with the trimmed text, lists the folder again and says so', async () => {
    const { bridge, store } = setup({ rename_item: () => '/home/u/b.txt' }, { entries: [entry('/home/u/a.txt')] });
    editing(store, ' b.txt ');
    await commitInlineRename(store);
    expect(args(bridge, 'rename_item')).toEqual([{ oldPath: '/home/u/a.txt', newName: 'b.txt' }]);
    expect(args(bridge, 'list_directory')).toEqual([{ path: '/home/u' }]);
    expect(store.get().inlineRenamePath).toBeNull();
    expect(store.get().toastMessage).toBe('Renamed');
  });

  it('keeps the field open and shows the error when the back end refuses', async () => {
    const { bridge, store } = setup({ rename_item: () => Promise.reject('IO error: File exists') }, { entries: [entry('/home/u/a.txt')] });
    editing(store, 'b.txt');
    await commitInlineRename(store);
    expect(store.get().inlineRenamePath).toBe('/home/u/a.txt');
    expect(store.get().inlineRenameText).toBe('b.txt');
    expect(store.get().toastMessage).toBe('Rename failed: IO error: File exists');
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });
});

describe('paste', () => {
  it.each([
    ['system files copied elsewhere win over a page cut', ['/x'], { paths: ['/a'], op: 'cut' as const }, { paths: ['/x'], op: 'copy' }],
    [
      'the page cut applies when it is what the system holds',
      ['/a', '/b'],
      { paths: ['/a', '/b'], op: 'cut' as const },
      { paths: ['/a', '/b'], op: 'cut' },
    ],
    ['without system files the page clipboard is the source', [], { paths: ['/a'], op: 'copy' as const }, { paths: ['/a'], op: 'copy' }],
    ['nothing anywhere', [], null, null],
  ])('%s', (_name, system, page, expected) => {
    expect(pasteSource(system, page)).toEqual(expected);
  });

  it('copies files from another application even while the page holds a cut', async () => {
    const { bridge, store } = setup({
      clipboard_read_files: () => ['/elsewhere/x.txt'],
      copy_item: ({ src }) => `/home/u/${String(src).split('/').pop()}`,
    });
    store.set({ clipboard: { paths: ['/home/u/other.txt'], op: 'cut' } });
    await pasteInto(store, '/home/u');
    expect(args(bridge, 'copy_item')).toEqual([{ src: '/elsewhere/x.txt', destDir: '/home/u' }]);
    expect(bridge.commands('move_item')).toHaveLength(0);
    expect(store.get().clipboard).not.toBeNull();
    expect(store.get().toastMessage).toBe('Copied');
  });

  it('moves a cut whose first path is on the system clipboard and empties the page clipboard', async () => {
    const { bridge, store } = setup({
      clipboard_read_files: () => ['/t/a', '/t/b'],
      move_item: ({ src }) => `/home/u/${String(src).split('/').pop()}`,
    });
    store.set({ clipboard: { paths: ['/t/a', '/t/b'], op: 'cut' } });
    await pasteInto(store, '/home/u');
    expect(args(bridge, 'move_item')).toEqual([
      { src: '/t/a', destDir: '/home/u' },
      { src: '/t/b', destDir: '/home/u' },
    ]);
    expect(store.get().clipboard).toBeNull();
    expect(args(bridge, 'list_directory')).toEqual([{ path: '/home/u' }]);
    expect(store.get().toastMessage).toBe('Moved');
  });

  it('falls back to the page clipboard when reading the system one fails, and stops at the first failure', async () => {
    const { bridge, store } = setup({
      clipboard_read_files: () => Promise.reject('Command clipboard_read_files is not implemented yet'),
      copy_item: ({ src }) => (src === '/t/b' ? Promise.reject('IO error: No space left on device') : '/home/u/a'),
    });
    store.set({ clipboard: { paths: ['/t/a', '/t/b', '/t/c'], op: 'copy' } });
    await pasteInto(store, '/home/u');
    expect(args(bridge, 'copy_item').map((a) => a.src)).toEqual(['/t/a', '/t/b']);
    expect(store.get().toastMessage).toBe('Operation failed: IO error: No space left on device');
    expect(store.get().busyMessage).toBe('');
    expect(store.get().clipboard).not.toBeNull();
  });

  it('does nothing with both clipboards empty', async () => {
    const { bridge, store } = setup({ clipboard_read_files: () => [] });
    await pasteInto(store, '/home/u');
    expect(bridge.commands('copy_item')).toHaveLength(0);
    expect(store.get().toastMessage).toBe('');
  });

  it('shows the busy line while it runs', async () => {
    const gate = deferred<string>();
    const { store } = setup({ clipboard_read_files: () => [], copy_item: () => gate.promise });
    store.set({ clipboard: { paths: ['/t/a'], op: 'copy' } });
    const done = pasteInto(store, '/home/u');
    await settle();
    expect(store.get().busyMessage).toBe('Copying/moving files…');
    gate.resolve('/home/u/a');
    await done;
    expect(store.get().busyMessage).toBe('');
  });
});

describe('drops', () => {
  it('moves what may move in one call and reports the count', async () => {
    const { bridge, store } = setup({ move_entries: ({ paths }) => (paths as string[]).map((p) => `/home/u/docs/${p.split('/').pop()}`) });
    store.set({ selection: new Set(['/home/u/a', '/home/u/docs']) });
    await moveByDrop(store, ['/home/u/a', '/home/u/docs', '/home/u/b'], '/home/u/docs');
    expect(args(bridge, 'move_entries')).toEqual([{ paths: ['/home/u/a', '/home/u/b'], destDir: '/home/u/docs' }]);
    expect(store.get().selection.size).toBe(0);
    expect(store.get().toastMessage).toBe('Moved 2 items');
    expect(bridge.commands('list_directory')).toHaveLength(1);
  });

  it('makes no call when a folder is dropped onto itself, its parent or its subfolder', async () => {
    const { bridge, store } = setup({ move_entries: () => [] });
    await moveByDrop(store, ['/home/u/docs'], '/home/u/docs');
    await moveByDrop(store, ['/home/u/docs'], '/home/u');
    await moveByDrop(store, ['/home/u/docs'], '/home/u/docs/sub');
    expect(bridge.commands('move_entries')).toHaveLength(0);
  });

  it('shows a failed move as the raw error text', async () => {
    const { store } = setup({ move_entries: () => Promise.reject('Destination is not a directory: /x') });
    await moveByDrop(store, ['/home/u/a'], '/x');
    expect(store.get().toastMessage).toBe('Destination is not a directory: /x');
  });

  it('copies dropped outside files that have a native path and reports how many', async () => {
    const { bridge, store } = setup({ copy_item: ({ src }) => (src === '/o/bad' ? Promise.reject('IO error: gone') : '/home/u/x') });
    await copyDroppedFiles(store, ['/o/a', null, '/o/c']);
    expect(args(bridge, 'copy_item')).toEqual([
      { src: '/o/a', destDir: '/home/u' },
      { src: '/o/c', destDir: '/home/u' },
    ]);
    expect(store.get().toastMessage).toBe('Copied 2 files');
    await copyDroppedFiles(store, ['/o/a', '/o/bad']);
    expect(store.get().toastMessage).toBe('Copied 1 file · 1 failed');
  });

  it('says how many dropped files failed to copy', async () => {
    const { store } = setup({ copy_item: ({ src }) => (String(src).startsWith('/o/bad') ? Promise.reject('IO error: fifo') : '/x') });
    const cases: [(string | null)[], string][] = [
      [['/o/a', '/o/c'], 'Copied 2 files'],
      [['/o/a', '/o/bad1', null, '/o/bad2'], 'Copied 1 file · 2 failed'],
      [['/o/bad1'], 'Copied 0 files · 1 failed'],
    ];
    for (const [paths, message] of cases) {
      await copyDroppedFiles(store, paths);
      expect(store.get().toastMessage).toBe(message);
    }
  });

  it('ignores outside drops without a current folder', async () => {
    const { bridge, store } = setup({ copy_item: () => '/x' }, { currentPath: null });
    await copyDroppedFiles(store, ['/o/a']);
    expect(bridge.commands('copy_item')).toHaveLength(0);
  });
});
