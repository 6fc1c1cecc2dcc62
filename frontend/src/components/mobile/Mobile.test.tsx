// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentLocale, setLocale } from '../../lib/i18n';
import { PLUGIN, setShell } from '../../lib/shell';
import { createAppStore } from '../../lib/state';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { App } from '../app/App';
import { chooseLanguageAndReload } from './index';

const PLATFORM = {
  os: 'linux',
  is_mobile: true,
  home: '/home/u',
  separator: '/',
  quick_access: [
    { label: 'Home', icon_type: 'home', path: '/home/u' },
    { label: 'Documents', icon_type: 'documents', path: '/home/u/Documents' },
  ],
};

function resize(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  window.dispatchEvent(new Event('resize'));
}

async function start() {
  const bridge = createFakeBridge({
    [PLUGIN.windowShow]: () => null,
    [PLUGIN.windowSetTitle]: () => null,
    get_platform_info: () => PLATFORM,
    get_os_locale: () => 'en-US',
    list_directory: () => [],
    list_volumes: () => [
      {
        name: 'Card',
        label: '',
        mount_point: '/media/card',
        total: 9,
        used: 1,
        available: 8,
        is_removable: true,
        volume_type: 'removable',
      },
    ],
    get_file_info: ({ path }) => ({ name: '', path, is_dir: true, size: 0, modified: 0 }),
  });
  setShell(bridge.shell);
  const store = createAppStore();
  const view = render(<App store={store} />);
  await act(() => settle(40));
  const q = (sel: string) => view.container.querySelector<HTMLElement>(sel);
  return { bridge, store, view, q };
}

describe('mobile layout', () => {
  const width = window.innerWidth;
  beforeEach(() => {
    setLocale('en', null);
    resize(390);
  });
  afterEach(() => {
    cleanup();
    setShell(null);
    resize(width);
    setLocale('en', null);
    localStorage.clear();
  });

  it('a phone gets the bottom navigation and the sidebar as a drawer', async () => {
    const { q, store } = await start();
    expect(q('.zq-app')!.className).toBe('zq-app zq-mobile zq-phone');
    expect([...document.querySelectorAll('.zq-bottom-tab')].map((b) => b.getAttribute('data-tab'))).toEqual([
      'locations',
      'tags',
      'trash',
      'more',
    ]);
    expect(q('.zq-sidebar')).toBeNull();
    expect(q('.zq-sidebar-toggle')).toBeNull();
    fireEvent.click(q('[data-action="drawer"]')!);
    expect(q('.zq-sidebar.zq-sidebar-drawer')).not.toBeNull();
    fireEvent.click(q('.zq-drawer-scrim')!);
    expect(store.get().drawerOpen).toBe(false);
  });

  it('turning the phone to 700 wide gives the tablet layout without a reload', async () => {
    const { q } = await start();
    act(() => resize(700));
    await act(() => settle(5));
    expect(q('.zq-app')!.className).toBe('zq-app zq-mobile zq-tablet');
    expect(q('.zq-bottom-nav')).toBeNull();
    expect(q('.zq-sidebar')!.className).toBe('zq-sidebar');
  });

  it('opens the sheets from the tabs, and a tap on the backdrop closes them', async () => {
    const { q, store } = await start();
    fireEvent.click(q('[data-tab="locations"]')!);
    const rows = [...document.querySelectorAll('[data-sheet="locations"] .zq-sheet-row')].map((r) => r.textContent);
    expect(rows).toEqual(['Home', 'Documents', 'Card', 'Recently Deleted']);
    fireEvent.click(q('[data-sheet="locations"]')!);
    expect(store.get().mobileSheet).toBe('locations');
    fireEvent.click(q('.zq-sheet-overlay')!);
    expect(store.get().mobileSheet).toBeNull();

    fireEvent.click(q('[data-tab="tags"]')!);
    fireEvent.click(q('[data-sheet="tags"] [data-tag="Work"]')!);
    await act(() => settle(10));
    expect([store.get().tagFilter, store.get().mobileSheet]).toEqual(['Work', null]);
    expect(q('[data-tab="tags"]')!.className).toContain('active');
    expect(q('[data-tab="locations"]')!.className).not.toContain('active');
  });

  it('a language chosen in the more sheet applies at once and keeps the sheet open', async () => {
    const { q, store } = await start();
    fireEvent.click(q('[data-tab="more"]')!);
    fireEvent.click(q('[data-sheet="more"] button[lang="de"]')!);
    expect(currentLocale()).toBe('de');
    expect(store.get().mobileSheet).toBe('more');
    expect(q('[data-tab="locations"]')!.textContent).toBe('Orte');
    fireEvent.click(q('[data-more="settings"]')!);
    expect([store.get().mobileSheet, store.get().modal]).toEqual([null, 'settings']);
  });

  it('the more sheet lists its rows in order and its assistant row opens the AI hub', async () => {
    const { q, store } = await start();
    fireEvent.click(q('[data-tab="more"]')!);
    expect([...document.querySelectorAll('[data-more]')].map((r) => r.getAttribute('data-more'))).toEqual([
      'duplicates',
      'storage',
      'organize',
      'ai-hub',
      'trash',
      'settings',
    ]);
    fireEvent.click(q('[data-more="ai-hub"]')!);
    expect([store.get().aiHubOpen, store.get().mobileSheet]).toEqual([true, null]);
  });

  it('a language chosen in the settings is stored and the page loads again', () => {
    const reload = vi.fn();
    chooseLanguageAndReload('fr', reload);
    expect([localStorage.getItem('sorvanta-locale'), reload.mock.calls.length]).toEqual(['fr', 1]);
  });

  it('select mode toggles entries and ends with the selection emptied', async () => {
    const { q, store } = await start();
    const toggle = () => q('[data-action="select-mode"]')!;
    expect(toggle().textContent).toBe('Select');
    fireEvent.click(toggle());
    expect([store.get().selectMode, toggle().textContent]).toEqual([true, 'Done']);
    act(() => store.set({ selection: new Set(['/home/u/a']) }));
    fireEvent.click(toggle());
    expect([store.get().selectMode, store.get().selection.size]).toEqual([false, 0]);
  });
});

describe('desktop layout', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    vi.unstubAllGlobals();
  });

  it('a wide desktop window with a finger for a pointer gets the tablet layout', async () => {
    resize(1280);
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query.includes('coarse'),
      addEventListener() {},
      removeEventListener() {},
    }));
    const bridge = createFakeBridge({
      get_platform_info: () => ({ ...PLATFORM, is_mobile: false }),
      get_file_info: ({ path }) => ({ path }),
    });
    setShell(bridge.shell);
    const view = render(<App />);
    await act(() => settle(40));
    expect(view.container.querySelector('.zq-app')!.className).toBe('zq-app zq-mobile zq-tablet');
    expect(view.container.querySelector('.zq-bottom-nav')).toBeNull();
    expect(view.container.querySelector('[data-action="select-mode"]')).not.toBeNull();
  });

  it('shows no touch layout in a wide window', async () => {
    resize(1280);
    const bridge = createFakeBridge({
      get_platform_info: () => ({ ...PLATFORM, is_mobile: false }),
      get_file_info: ({ path }) => ({ path }),
    });
    setShell(bridge.shell);
    const view = render(<App />);
    await act(() => settle(40));
    expect(view.container.querySelector('.zq-app')!.className).toBe('zq-app');
    for (const sel of ['.zq-bottom-nav', '[data-action="select-mode"]', '[data-action="drawer"]'])
      expect(view.container.querySelector(sel), sel).toBeNull();
  });
});
