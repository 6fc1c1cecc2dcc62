import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../../shell';
import { args, entry, setup } from '../../../../test/browserScene';
import { deferred, settle } from '../../../../test/fakeBridge';
import { openPreview, closePreview, putOnClipboard } from './operations';

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => {
  vi.useRealTimers();
  setShell(null);
});

describe('clipboard', () => {
  it('copy and cut fill the page clipboard and the system one; an empty list does nothing', async () => {
    const { bridge, store } = setup({ clipboard_write_files: () => Promise.reject('no clipboard') });
    await putOnClipboard(store, [], 'copy');
    expect(store.get().clipboard).toBeNull();
    await putOnClipboard(store, ['/a', '/b'], 'cut');
    expect(store.get().clipboard).toEqual({ paths: ['/a', '/b'], op: 'cut' });
    expect(args(bridge, 'clipboard_write_files')).toEqual([{ paths: ['/a', '/b'] }]);
    expect(store.get().toastMessage).toBe('Cut to clipboard');
  });

  it('leaves the system clipboard alone in the mobile layout', async () => {
    const { bridge, store } = setup({}, { isMobile: true });
    await putOnClipboard(store, ['/a'], 'copy');
    expect(bridge.commands('clipboard_write_files')).toHaveLength(0);
  });
});

describe('preview', () => {
  it('reads the text of a text file', async () => {
    const { bridge, store } = setup({ read_text_file: () => 'hello <b>' });
    await openPreview(store, entry('/home/u/a.txt'));
    expect(store.get().modal).toBe('preview');
    expect(args(bridge, 'read_text_file')).toEqual([{ path: '/home/u/a.txt' }]);
    expect(store.runtime.browser.get()).toMatchObject({ previewText: 'hello <b>', previewLoading: false });
    closePreview(store);
    expect(store.get().modal).toBeNull();
    expect(store.runtime.browser.get().previewEntry).toBeNull();
  });

  it('shows no text when the read fails, and reads nothing for a log file', async () => {
    const { bridge, store } = setup({ read_text_file: () => Promise.reject('Not found: x') });
    await openPreview(store, entry('/home/u/a.txt'));
    expect(store.runtime.browser.get()).toMatchObject({ previewText: null, previewLoading: false });
    await openPreview(store, entry('/home/u/x.log', false, 'log'));
    expect(bridge.commands('read_text_file')).toHaveLength(1);
    expect(store.runtime.browser.get().previewLoading).toBe(false);
  });

  it('drops a late answer for a preview that was closed', async () => {
    const slow = deferred<string>();
    const { store } = setup({ read_text_file: () => slow.promise });
    const open = openPreview(store, entry('/home/u/a.txt'));
    await settle();
    closePreview(store);
    slow.resolve('late');
    await open;
    expect(store.runtime.browser.get().previewText).toBeNull();
  });
});
