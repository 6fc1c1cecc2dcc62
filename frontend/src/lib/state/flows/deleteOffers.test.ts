import { beforeEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../i18n';
import type { DuplicateGroup } from '../../types';
import { createAppStore } from '../appStore';
import { askDeleteDuplicate, askDeleteStorageFile, cleanAllDuplicates } from './deleteOffers';

const group = (hash: string, ...names: string[]): DuplicateGroup => ({
  size: 10,
  hash,
  files: names.map((name) => ({ name, path: `/d/${name}`, modified: 0 })),
});

describe('files offered to the trash', () => {
  beforeEach(() => setLocale('en'));

  it.each([
    ['every unkept copy, with the space it takes', { a: 0, b: 1 }, { paths: ['/d/a2', '/d/b1'], count: 2, space: 20 }, ''],
    [
      'the groups keeping none left out, and said so',
      { a: 0, b: -1 },
      { paths: ['/d/a2'], count: 1, space: 10 },
      '1 group with no kept file selected was skipped',
    ],
    ['nothing when no group keeps a copy', { a: -1, b: -1 }, null, 'No group had a kept file selected'],
  ])('cleaning all duplicates asks about %s', (_name, dupKeep, asked, message) => {
    const store = createAppStore({ dupGroups: [group('a', 'a1', 'a2'), group('b', 'b1', 'b2')], dupKeep });
    cleanAllDuplicates(store);
    expect(store.get().multiDeleteConfirm).toEqual(asked);
    expect(store.get().toastMessage).toContain(message);
  });

  it('cleaning all without any group says there is nothing to delete', () => {
    const store = createAppStore();
    cleanAllDuplicates(store);
    expect(store.get()).toMatchObject({ multiDeleteConfirm: null, toastMessage: 'No files to delete' });
  });

  it('one copy or one stored file is asked about alone, with the screen that offered it', () => {
    const store = createAppStore();
    askDeleteDuplicate(store, { name: 'a2', path: '/d/a2', modified: 0 });
    expect(store.get().singleDeleteConfirm).toEqual({ path: '/d/a2', name: 'a2', source: 'duplicate' });
    askDeleteStorageFile(store, { name: 'big.iso', path: '/d/big.iso', is_dir: false, size: 9, modified: 0, kind: 'archive' });
    expect(store.get().singleDeleteConfirm).toEqual({ path: '/d/big.iso', name: 'big.iso', source: 'storage' });
  });
});
