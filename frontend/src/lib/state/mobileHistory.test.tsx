// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { setShell } from '../shell';
import { createAppStore, type AppStore } from './appStore';
import { useMobileHistory } from './lifecycle';
import { navigateTo } from './flows/goToFolder';

function Probe({ store }: { store: AppStore }) {
  useMobileHistory(store);
  return null;
}

function setup(isMobile: boolean) {
  setShell(createFakeBridge({ list_directory: () => [] }).shell);
  const store = createAppStore({ isMobile });
  const push = vi.spyOn(window.history, 'pushState');
  render(<Probe store={store} />);
  return { store, push };
}

const back = () =>
  act(async () => {
    window.dispatchEvent(new PopStateEvent('popstate'));
    await settle(20);
  });

describe('mobile history', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it('pushes an entry for each folder change in the mobile layout only', async () => {
    const desktop = setup(false);
    await act(() => navigateTo(desktop.store, '/a'));
    expect(desktop.push).not.toHaveBeenCalled();
    cleanup();

    const { store, push } = setup(true);
    await act(() => navigateTo(store, '/a'));
    await act(() => navigateTo(store, '/a/b'));
    expect(push.mock.calls.map((c) => c[0])).toEqual([{ sorvantaCwd: '/a' }, { sorvantaCwd: '/a/b' }]);
  });

  it('goes back a step, then up, without pushing for those changes', async () => {
    const { store, push } = setup(true);
    await act(() => navigateTo(store, '/a'));
    await act(() => navigateTo(store, '/a/b'));
    push.mockClear();
    await back();
    expect(store.get().currentPath).toBe('/a');
    await back();
    expect(store.get().currentPath).toBe('/');
    expect(push).not.toHaveBeenCalled();
  });

  it('leaves a result view for the listing without changing the folder', async () => {
    const { store } = setup(true);
    await act(() => navigateTo(store, '/a'));
    act(() => store.set({ currentView: 'search' }));
    await back();
    expect(store.get().currentView).toBe('files');
    expect(store.get().currentPath).toBe('/a');
  });
});
