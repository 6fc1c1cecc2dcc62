import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { argsOf, fail, file, setup, trashed as entry } from '../../../test/fileOpsScene';
import { setLocale } from '../../i18n';
import { setShell } from '../../shell';
import type { AppStore as Store } from '../appStore';
import { createFolder, deleteEntry, moveTo, restoreEntry } from './folderChanges';

describe('folder changes', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it.each([
    ['the names the answer lists', () => ['/d/a'], 'Moved 1 item'],
    ['the failure', fail('no room'), 'Operation failed: no room'],
  ])('moves to a picked folder and reports %s', async (_name, answer, message) => {
    const { bridge, store } = setup({ move_entries: answer }, { selection: new Set(['/a']) });
    await moveTo(store, ['/a'], async () => '/d');
    expect(argsOf(bridge, 'move_entries')).toEqual([{ paths: ['/a'], destDir: '/d' }]);
    expect(store.get().toastMessage).toContain(message.split(':')[0]);
  });

  it('does not move when no folder is picked', async () => {
    const { bridge, store } = setup({ move_entries: () => [] });
    await moveTo(store, ['/a'], async () => null);
    expect(bridge.commands('move_entries')).toHaveLength(0);
  });

  it('restores an entry and lists the trash again', async () => {
    const { bridge, store } = setup({ restore_from_trash: () => null, list_trash: () => [] }, { trashEntries: [entry] });
    await restoreEntry(store, entry);
    expect(argsOf(bridge, 'restore_from_trash')).toEqual([{ trashPath: '/t/a.txt', originalPath: '/home/u/a.txt' }]);
    expect(store.get()).toMatchObject({ trashEntries: [], toastMessage: 'Restored: a.txt' });
  });

  it('a restore that fails shows why and lists nothing again', async () => {
    const { bridge, store } = setup({ restore_from_trash: fail('gone'), list_trash: () => [] }, { trashEntries: [entry] });
    await restoreEntry(store, entry);
    expect(store.get()).toMatchObject({ trashEntries: [entry], toastMessage: 'Restore failed: gone' });
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });

  it.each([
    ['a new folder', { create_dir: () => null }, 'new-folder', (s: Store) => createFolder(s, ' Plans '), 'Folder created'],
    [
      'a delete to the trash',
      { move_to_trash: () => null },
      'delete-confirm',
      (s: Store) => deleteEntry(s, file('a'), false),
      'Moved to Trash',
    ],
    [
      'a delete for good',
      { delete_item: () => null },
      'delete-confirm',
      (s: Store) => deleteEntry(s, file('a'), true),
      'Permanently deleted',
    ],
  ] as const)('%s closes its dialog, then lists the folder again and says so', async (_name, handlers, modal, run, shown) => {
    const { bridge, store } = setup(
      { ...handlers, list_directory: () => (store.get().modal === null ? [] : fail('dialog still open')()) },
      { modal },
    );
    await run(store);
    expect(argsOf(bridge, 'list_directory')).toEqual([{ path: '/home/u/docs' }]);
    expect(store.get()).toMatchObject({ modal: null, listError: '', toastMessage: shown });
  });

  it.each([
    ['a new folder', { create_dir: fail('exists') }, 'new-folder', (s: Store) => createFolder(s, 'Plans'), 'exists'],
    ['a delete', { move_to_trash: fail('locked') }, 'delete-confirm', (s: Store) => deleteEntry(s, file('a'), false), 'locked'],
  ] as const)('%s that fails keeps its dialog open and lists nothing again', async (_name, handlers, modal, run, shown) => {
    const { bridge, store } = setup(handlers, { modal });
    await run(store);
    expect(store.get().modal).toBe(modal);
    expect(store.get().toastMessage).toContain(shown);
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });

  it('a new folder is made in the current folder with its name trimmed', async () => {
    const { bridge, store } = setup({ create_dir: () => null }, { modal: 'new-folder' });
    expect(await createFolder(store, ' Plans ')).toBe(true);
    expect(argsOf(bridge, 'create_dir')).toEqual([{ path: '/home/u/docs/Plans' }]);
  });
});
