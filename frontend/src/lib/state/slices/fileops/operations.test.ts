import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { argsOf, fail, file, setup } from '../../../../test/fileOpsScene';
import { setLocale } from '../../../i18n';
import { setShell } from '../../../shell';
import type { TrashEntry } from '../../../types';
import {
  compressEntry,
  compressSelection,
  decompressEntry,
  decryptArchive,
  emptyTrash,
  exportEncrypted,
  moveTo,
  onEncZipProgress,
  restoreEntry,
} from './operations';

describe('file operations', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it('compresses an entry into the current folder, wherever it lies', async () => {
    const { bridge, store } = setup({ compress: () => '/home/u/docs/Report.pdf.zip' });
    await compressEntry(store, file('Report.pdf'));
    expect(argsOf(bridge, 'compress')).toEqual([{ paths: ['/elsewhere/Report.pdf'], dest: '/home/u/docs/Report.pdf.zip' }]);
    expect(store.get().toastMessage).toBe('Compressed: Report.pdf.zip');
  });

  it('extracts Photos.ZIP into the folder Photos', async () => {
    const { bridge, store } = setup({ decompress: () => '/home/u/docs/Photos' });
    await decompressEntry(store, file('Photos.ZIP', 'archive'));
    expect(argsOf(bridge, 'decompress')).toEqual([{ path: '/elsewhere/Photos.ZIP', destDir: '/home/u/docs/Photos' }]);
  });

  it('compresses the selection into an archive named by the UTC time', async () => {
    const { bridge, store } = setup({ compress: () => 'x' }, { selection: new Set(['/a', '/b']) });
    await compressSelection(store, new Date('2026-01-31T09:05:07Z'));
    expect(argsOf(bridge, 'compress')).toEqual([{ paths: ['/a', '/b'], dest: '/home/u/docs/archive-2026-01-31T09-05-07.zip' }]);
    expect(store.get().selection.size).toBe(0);
  });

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
});

describe('encrypted archives', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it.each([
    ['wrong_password', 'decrypt_zip: wrong_password', 'Wrong password'],
    ['another failure', 'corrupt archive', 'corrupt archive'],
  ])('decryption with %s keeps the dialog open', async (_name, error, shown) => {
    const { store } = setup({ decrypt_zip: fail(error) }, { modal: 'zip-decrypt' });
    expect(await decryptArchive(store, file('s.zip'), 'pass word ')).toBe(false);
    expect(store.get().modal).toBe('zip-decrypt');
    expect(store.get().toastMessage).toContain(shown);
  });

  it('sends the key as typed and names the output', async () => {
    const { bridge, store } = setup({ decrypt_zip: () => '/home/u/docs/s' }, { modal: 'zip-decrypt' });
    expect(await decryptArchive(store, file('s.zip'), ' key ')).toBe(true);
    expect(argsOf(bridge, 'decrypt_zip')).toEqual([{ archive: '/elsewhere/s.zip', key: ' key ' }]);
    expect(store.get().modal).toBeNull();
  });

  it.each([
    ['pass_too_short', 'passTooShort'],
    ['pass_too_weak', 'passTooWeak'],
  ])('export refused with %s', async (code) => {
    const { store } = setup({ export_encrypted_zip: fail(code) }, { modal: 'enc-zip' });
    expect(await exportEncrypted(store, file('a'), 'abcdefg1')).toBe(false);
    expect(store.get().modal).toBe('enc-zip');
    expect(store.get().toastMessage).not.toContain(code);
  });

  it('without a target packs the selection', async () => {
    const { bridge, store } = setup({ export_encrypted_zip: () => [] }, { selection: new Set(['/a', '/b']) });
    await exportEncrypted(store, null, 'abcdefg1');
    expect(argsOf(bridge, 'export_encrypted_zip')).toEqual([{ paths: ['/a', '/b'], key: 'abcdefg1' }]);
  });

  it('an export that ends before its answer arrives keeps the final message', async () => {
    const { store } = setup({
      export_encrypted_zip: () => {
        onEncZipProgress(store, { finished: true, ok: true, name: 'archive-1.zip' });
        return [];
      },
    });
    await exportEncrypted(store, file('a'), 'abcdefg1');
    expect(store.get().toastMessage).toContain('archive-1.zip');
  });

  it.each([
    ['progress', { done: 2, total: 5 }, 'Packing 2/5…'],
    ['the end', { finished: true as const, ok: true as const, name: 'a.zip' }, 'a.zip'],
    ['a failure', { finished: true as const, ok: false as const, error: 'disk' }, 'disk'],
  ])('progress event: %s', (_name, payload, shown) => {
    const { store } = setup({});
    onEncZipProgress(store, payload);
    expect(store.get().toastMessage).toContain(shown);
  });
});

describe('trash', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));
  const entry: TrashEntry = {
    name: 'a.txt',
    original_path: '/home/u/a.txt',
    trash_path: '/t/a.txt',
    deleted_at: 0,
    size: 1,
    is_dir: false,
  };

  it('restores an entry and lists the trash again', async () => {
    const { bridge, store } = setup({ restore_from_trash: () => null, list_trash: () => [] }, { trashEntries: [entry] });
    await restoreEntry(store, entry);
    expect(argsOf(bridge, 'restore_from_trash')).toEqual([{ trashPath: '/t/a.txt', originalPath: '/home/u/a.txt' }]);
    expect(store.get()).toMatchObject({ trashEntries: [], toastMessage: 'Restored: a.txt' });
  });

  it.each([
    ['empties the list', () => null, []],
    ['keeps the list on failure', fail('busy'), [entry]],
  ])('emptying %s', async (_name, answer, left) => {
    const { store } = setup({ empty_trash: answer }, { trashEntries: [entry] });
    await emptyTrash(store);
    expect(store.get().trashEntries).toEqual(left);
  });
});
