import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { settle } from '../../../test/fakeBridge';
import { argsOf, fail, file, setup } from '../../../test/fileOpsScene';
import { setLocale } from '../../i18n';
import { setShell } from '../../shell';
import { exportEncrypted } from '../slices/fileops/operations';
import { compressEntry, compressSelection, decompressEntry, decryptArchive, onEncZipProgress } from './archives';

describe('archives', () => {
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
    ['progress', { done: 2, total: 5 }, 'Packing 2/5…', 0],
    ['the end', { finished: true as const, ok: true as const, name: 'a.zip' }, 'a.zip', 1],
    ['a failure', { finished: true as const, ok: false as const, error: 'disk' }, 'disk', 0],
  ])('progress event: %s', async (_name, payload, shown, listings) => {
    const { bridge, store } = setup({});
    onEncZipProgress(store, payload);
    expect(store.get().toastMessage).toContain(shown);
    await settle();
    expect(argsOf(bridge, 'list_directory')).toEqual(Array(listings).fill({ path: '/home/u/docs' }));
  });
});
