import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileEntry } from '../../types';
import { createAppStore } from '../appStore';
import { TOAST_MS } from './state';
import { closeModal, openModal, runBusy, showToast } from './operations';

describe('message line', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shows a message for 3 s; a newer one restarts the time', () => {
    const store = createAppStore({ busyMessage: 'working' });
    showToast(store, 'one');
    expect(store.get().busyMessage).toBe('');
    vi.advanceTimersByTime(TOAST_MS - 1000);
    showToast(store, 'two');
    vi.advanceTimersByTime(TOAST_MS - 1);
    expect(store.get().toastMessage).toBe('two');
    vi.advanceTimersByTime(1);
    expect(store.get().toastMessage).toBe('');
  });

  it("keeps each store's time apart", () => {
    const a = createAppStore();
    const b = createAppStore();
    showToast(a, 'a');
    vi.advanceTimersByTime(TOAST_MS - 1000);
    showToast(b, 'b');
    vi.advanceTimersByTime(1000);
    expect(a.get().toastMessage).toBe('');
    expect(b.get().toastMessage).toBe('b');
  });

  it('shows the busy line while work runs and clears it on failure too', async () => {
    const store = createAppStore();
    showToast(store, 'old');
    let release!: () => void;
    const work = runBusy(store, 'Copying…', () => new Promise<void>((r) => (release = r)));
    expect(store.get()).toMatchObject({ busyMessage: 'Copying…', toastMessage: '' });
    release();
    await work;
    expect(store.get().busyMessage).toBe('');
    await expect(runBusy(store, 'x', () => Promise.reject('boom'))).rejects.toBe('boom');
    expect(store.get().busyMessage).toBe('');
    vi.advanceTimersByTime(TOAST_MS);
    expect(store.get().toastMessage).toBe(''); // the old message's clear was cancelled, nothing came back
  });
});

describe('modal switch', () => {
  it('opens one dialog at a time, with its entry and no old hash', () => {
    const entry: FileEntry = { name: 'a', path: '/a', is_dir: false, size: 0, modified: 0, kind: 'other' };
    const store = createAppStore({ hashResult: { path: '/a', algorithm: 'blake3', hex: 'x' } });
    openModal(store, 'delete-confirm', entry);
    expect(store.get()).toMatchObject({ modal: 'delete-confirm', modalTarget: entry, hashResult: null });
    openModal(store, 'new-folder');
    expect(store.get()).toMatchObject({ modal: 'new-folder', modalTarget: null });
    closeModal(store);
    expect(store.get().modal).toBeNull();
  });
});
