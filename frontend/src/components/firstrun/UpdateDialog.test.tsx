// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../lib/i18n';
import { PLUGIN, setShell } from '../../lib/shell';
import { AppProvider, UPDATE_CHECK_DELAY_MS, createAppStore, useUpdateCheck, type AppStore } from '../../lib/state';
import { UPDATE_PROGRESS_EVENT } from '../../lib/update';
import { createFakeBridge, deferred, settle } from '../../test/fakeBridge';
import { MessageLines } from '../messages/MessageLines';
import { ModalHost } from '../modals/ModalHost';

function Page({ store }: { store: AppStore }) {
  useUpdateCheck(store);
  return (
    <AppProvider store={store}>
      <ModalHost />
      <MessageLines />
    </AppProvider>
  );
}

/** An updater whose install runs until the test ends it; notices are sent by the test. */
function setup({ check = () => ({ version: '2.0.0', body: 'Faster search', rid: 3 }) as unknown } = {}) {
  const install = deferred();
  const bridge = createFakeBridge({
    [PLUGIN.updaterCheck]: check,
    [PLUGIN.updaterDownloadAndInstall]: () => install.promise,
    [PLUGIN.restart]: () => null,
  });
  setShell(bridge.shell);
  const store = createAppStore();
  const view = render(<Page store={store} />);
  const dialog = () => view.container.querySelector('[data-dialog="update-available"]');
  const progressText = () => view.container.querySelector('.zq-progress-text')?.textContent ?? null;
  const notice = (payload: unknown) => act(() => bridge.emit(UPDATE_PROGRESS_EVENT, payload));
  return { bridge, store, view, install, dialog, progressText, notice };
}

async function offered(ctx: ReturnType<typeof setup>) {
  await act(async () => {
    vi.advanceTimersByTime(UPDATE_CHECK_DELAY_MS);
    await settle(20);
  });
  expect(ctx.dialog()).not.toBeNull();
}

async function startInstall(ctx: ReturnType<typeof setup>) {
  fireEvent.click(ctx.view.container.querySelector('[data-action="install"]')!);
  await act(() => settle(20));
}

describe('UpdateDialog', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    setLocale('en', null);
    vi.useRealTimers();
  });

  it('opens 3 s after mount with the version and notes, and Later keeps the offer', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    await act(async () => {
      vi.advanceTimersByTime(UPDATE_CHECK_DELAY_MS - 1);
      await settle(20);
    });
    expect(ctx.bridge.commands(PLUGIN.updaterCheck)).toHaveLength(0);
    await offered(ctx);
    expect(ctx.dialog()!.textContent).toContain('Sorvanta 2.0.0 is available.');
    expect(ctx.view.container.querySelector('.zq-release-notes')!.textContent).toBe('Faster search');
    fireEvent.click(ctx.view.container.querySelector('[data-action="later"]')!);
    expect(ctx.dialog()).toBeNull();
    expect(ctx.store.get().updateOffer?.version).toBe('2.0.0');
  });

  it('does not replace a dialog that is open when the offer arrives, and a failed check is silent', async () => {
    vi.useFakeTimers();
    const ctx = setup();
    act(() => ctx.store.set({ modal: 'onboarding' }));
    await act(async () => {
      vi.advanceTimersByTime(UPDATE_CHECK_DELAY_MS);
      await settle(20);
    });
    expect(ctx.store.get().modal).toBe('onboarding');
    expect(ctx.store.get().updateOffer).not.toBeNull();
    cleanup();

    const failing = setup({
      check: () => {
        throw 'network down';
      },
    });
    await act(async () => {
      vi.advanceTimersByTime(UPDATE_CHECK_DELAY_MS);
      await settle(20);
    });
    expect(failing.store.get().modal).toBeNull();
    expect(failing.view.container.querySelector('.zq-toast')).toBeNull();
  });

  it('shows the percentage as the chunks arrive, 100 only at the finish, then restarts', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    await offered(ctx);
    await startInstall(ctx);
    expect(ctx.progressText()).toBe('Downloading update… 0%');
    const install = ctx.view.container.querySelector<HTMLButtonElement>('[data-action="install"]')!;
    expect([install.disabled, install.textContent]).toEqual([true, 'Downloading update…']);
    expect(ctx.view.container.querySelector('.zq-modal-close')).toBeNull();
    expect(ctx.view.container.querySelector('[data-action="later"]')).toBeNull();

    ctx.notice({ event: 'Started', data: { contentLength: 400 } });
    ctx.notice({ event: 'Progress', data: { chunkLength: 100 } });
    expect(ctx.progressText()).toBe('Downloading update… 25%');
    ctx.notice({ event: 'Progress', data: { chunkLength: 300 } });
    expect(ctx.progressText()).toBe('Downloading update… 99%');
    expect(ctx.bridge.commands(PLUGIN.restart)).toHaveLength(0);
    ctx.notice({ event: 'Finished' });
    expect(ctx.progressText()).toBe('Downloading update… 100%');
    ctx.install.resolve(null);
    await act(() => settle(20));
    expect(ctx.bridge.commands(PLUGIN.restart)).toHaveLength(1);
  });

  it('keeps 0 % for a download of unknown length until it finishes', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    await offered(ctx);
    await startInstall(ctx);
    ctx.notice({ event: 'Started', data: {} });
    ctx.notice({ event: 'Progress', data: { chunkLength: 5000 } });
    expect(ctx.progressText()).toBe('Downloading update… 0%');
    ctx.notice({ event: 'Finished' });
    expect(ctx.progressText()).toBe('Downloading update… 100%');
  });

  it('shows 100 % once the install has ended, even before its finish notice arrives', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    await offered(ctx);
    await startInstall(ctx);
    ctx.notice({ event: 'Started', data: { contentLength: 400 } });
    ctx.notice({ event: 'Progress', data: { chunkLength: 100 } });
    ctx.install.resolve(null);
    await act(() => settle(20));
    expect(ctx.progressText()).toBe('Downloading update… 100%');
    expect(ctx.bridge.commands(PLUGIN.restart)).toHaveLength(1);
  });

  it('keeps installing when its backdrop closes the dialog, and still restarts', async () => {
    vi.useFakeTimers();
    const ctx = setup();
    await offered(ctx);
    await startInstall(ctx);
    fireEvent.click(ctx.view.container.querySelector('.zq-modal-overlay')!);
    expect(ctx.dialog()).toBeNull();
    ctx.install.resolve(null);
    await act(() => settle(20));
    expect(ctx.bridge.commands(PLUGIN.restart)).toHaveLength(1);
  });

  it('shows a refused install and lets the user try again', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    await offered(ctx);
    await startInstall(ctx);
    ctx.install.reject('signature verification failed');
    await act(() => settle(20));
    expect(ctx.view.container.querySelector('.zq-toast')!.textContent).toBe('Update failed: signature verification failed');
    expect(ctx.store.get().updateInstalling).toBe(false);
    expect(ctx.bridge.commands(PLUGIN.restart)).toHaveLength(0);
    const again = ctx.view.container.querySelector<HTMLButtonElement>('[data-action="install"]')!;
    expect([again.disabled, again.textContent]).toEqual([false, 'Update Now']);
  });

  it('shows a failed restart like a failed install', async () => {
    vi.useFakeTimers();
    setLocale('en', null);
    const ctx = setup();
    ctx.bridge.shell.process.restart = () => Promise.reject('cannot restart');
    await offered(ctx);
    await startInstall(ctx);
    ctx.install.resolve(null);
    await act(() => settle(20));
    expect(ctx.view.container.querySelector('.zq-toast')!.textContent).toBe('Update failed: cannot restart');
  });
});
