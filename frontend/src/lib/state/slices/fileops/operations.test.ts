import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { argsOf, fail, file, setup, trashed as entry } from '../../../../test/fileOpsScene';
import { setLocale } from '../../../i18n';
import { setShell } from '../../../shell';
import { emptyTrash, exportEncrypted } from './operations';

describe('encrypted export', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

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
});

describe('trash', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it.each([
    ['empties the list', () => null, []],
    ['keeps the list on failure', fail('busy'), [entry]],
  ])('emptying %s', async (_name, answer, left) => {
    const { store } = setup({ empty_trash: answer }, { trashEntries: [entry] });
    await emptyTrash(store);
    expect(store.get().trashEntries).toEqual(left);
  });
});
