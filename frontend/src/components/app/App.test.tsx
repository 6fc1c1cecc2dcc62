// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setShell, PLUGIN } from '../../lib/shell';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { App, appClassName } from './App';
import { setLocale } from '../../lib/i18n';
import { createAppStore, goToCrumb } from '../../lib/state';

const PLATFORM = {
  os: 'linux',
  is_mobile: false,
  home: '/home/u',
  separator: '/',
  quick_access: [
    { label: 'Home', icon_type: 'home', path: '/home/u' },
    { label: 'Desktop', icon_type: 'desktop', path: '/home/u/Desktop' },
  ],
};

describe('App', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    document.documentElement.removeAttribute('data-os');
  });

  it('shows the window, titles it and marks the platform once mounted', async () => {
    const bridge = createFakeBridge({
      [PLUGIN.windowShow]: () => null,
      [PLUGIN.windowSetTitle]: () => null,
      get_platform_info: () => PLATFORM,
    });
    setShell(bridge.shell);
    const { container } = render(<App />);
    await act(() => settle(20));
    expect(bridge.commands(PLUGIN.windowShow)).toHaveLength(1);
    expect(bridge.commands(PLUGIN.windowSetTitle)[0].args).toEqual({ title: 'Sorvanta' });
    expect(document.documentElement.getAttribute('data-os')).toBe('linux');
    expect(screen.getByText('Desktop')).toBeTruthy();
    for (const cls of ['zq-app', 'zq-sidebar', 'zq-main', 'zq-toolbar', 'zq-breadcrumb', 'zq-statusbar', 'zq-privacy-badge']) {
      expect(container.querySelector(`.${cls}`), cls).not.toBeNull();
    }
  });

  it('still lays out the page when the window and platform calls fail', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bridge = createFakeBridge({});
    setShell(bridge.shell);
    const { container } = render(<App />);
    await act(() => settle(20));
    expect(container.querySelector('.zq-app .zq-main .zq-statusbar')).not.toBeNull();
    expect(document.documentElement.hasAttribute('data-os')).toBe(false);
  });

  it('renders file names from the back end as text, not markup', async () => {
    const bridge = createFakeBridge({
      get_platform_info: () => ({
        ...PLATFORM,
        quick_access: [{ label: '<img src=x onerror=alert(1)>', icon_type: 'home', path: '/x' }],
      }),
    });
    setShell(bridge.shell);
    const { container } = render(<App />);
    await act(() => settle(20));
    expect(screen.getByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(container.querySelector('img[src=x]')).toBeNull();
  });
});

describe('App start-up and navigation', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    setLocale('en', null);
    document.documentElement.removeAttribute('data-os');
  });

  const dir = (path: string, is_dir: boolean) => ({
    name: path.split('/').pop()!,
    path,
    is_dir,
    size: is_dir ? 0 : 5,
    modified: 0,
    kind: is_dir ? 'folder' : 'text',
  });
  const TREE: Record<string, ReturnType<typeof dir>[]> = {
    '/home/u': [dir('/home/u/Desktop', true)],
    '/home/u/Desktop': [dir('/home/u/Desktop/Projects', true), dir('/home/u/Desktop/notes.txt', false)],
    '/home/u/Desktop/Projects': [dir('/home/u/Desktop/Projects/plan.md', false)],
  };
  const notBuilt = (name: string) => () => {
    throw `Command ${name} is not implemented yet`;
  };

  function start() {
    const bridge = createFakeBridge({
      get_platform_info: () => PLATFORM,
      list_directory: ({ path }) => {
        const p = String(path);
        if (!(p in TREE)) throw `IO error: not found: ${p}`;
        return TREE[p];
      },
      disk_info: notBuilt('disk_info'),
      list_volumes: notBuilt('list_volumes'),
      ai_get_tags: notBuilt('ai_get_tags'),
      ai_get_tag_files: notBuilt('ai_get_tag_files'),
      get_os_locale: () => null,
      // the first run is over: its marker is there
      get_file_info: ({ path }) => ({ name: 'onboarding_done', path, is_dir: true, size: 0, modified: 0 }),
    });
    setShell(bridge.shell);
    const store = createAppStore();
    const view = render(<App store={store} />);
    return { bridge, store, view };
  }

  it('lists the desktop folder first, opens a folder by a click and comes back', async () => {
    const { store, view } = start();
    await act(() => settle(40));
    expect(store.get().currentPath).toBe('/home/u/Desktop');
    expect(screen.getByText('notes.txt')).toBeTruthy();
    expect(view.container.querySelector('.zq-statusbar')!.textContent).toContain('2 items');
    fireEvent.click(screen.getByText('Projects'));
    await act(() => settle(20));
    expect(screen.getByText('plan.md')).toBeTruthy();
    fireEvent.click(view.container.querySelector('[data-nav="back"]')!);
    await act(() => settle(20));
    expect(store.get().currentPath).toBe('/home/u/Desktop');
    fireEvent.click(view.container.querySelector('[data-nav="forward"]')!);
    await act(() => settle(20));
    expect(store.get().currentPath).toBe('/home/u/Desktop/Projects');
    fireEvent.click(view.container.querySelector('[data-nav="up"]')!);
    await act(() => settle(20));
    expect(store.get().currentPath).toBe('/home/u/Desktop');
    expect(store.get().history).toEqual(['/home/u/Desktop', '/home/u/Desktop/Projects', '/home/u/Desktop']);
  });

  it('opens the one selected folder with Enter, and not while typing or under a dialog', async () => {
    const { store } = start();
    await act(() => settle(40));
    act(() => store.set({ selection: new Set(['/home/u/Desktop/Projects']) }));
    const input = document.createElement('input');
    document.body.appendChild(input);
    fireEvent.keyDown(input, { key: 'Enter' });
    act(() => store.set({ modal: 'hash' }));
    fireEvent.keyDown(window, { key: 'Enter' });
    await act(() => settle(20));
    expect(store.get().currentPath).toBe('/home/u/Desktop');
    act(() => store.set({ modal: null }));
    fireEvent.keyDown(window, { key: 'Enter' });
    await act(() => settle(20));
    expect(store.get().currentPath).toBe('/home/u/Desktop/Projects');
    input.remove();
  });

  it('opens the delete confirmation with Delete and starts renaming with F2', async () => {
    const { store } = start();
    await act(() => settle(40));
    act(() => store.set({ selection: new Set(['/home/u/Desktop/notes.txt']) }));
    fireEvent.keyDown(window, { key: 'F2' });
    expect(store.get().inlineRenamePath).toBe('/home/u/Desktop/notes.txt');
    fireEvent.keyDown(window, { key: 'Delete' });
    expect(store.get().modal).toBe('delete-confirm');
    expect(store.get().modalTarget?.name).toBe('notes.txt');
  });

  it('shows a failed listing in place of the listing and keeps the folder', async () => {
    const { store, view } = start();
    await act(() => settle(40));
    await act(() => goToCrumb(store, 0));
    expect(view.container.querySelector('.zq-error')!.textContent).toBe('IO error: not found: /home');
    expect(store.get().currentPath).toBe('/home/u/Desktop');
  });

  it('renders the page again in the chosen language', async () => {
    start();
    await act(() => settle(40));
    fireEvent.click(screen.getByText('Language'));
    fireEvent.click(screen.getByText('简体中文'));
    expect(screen.getByText('位置')).toBeTruthy();
    expect(screen.getByText('桌面')).toBeTruthy();
    expect(screen.getByText(/2 项/)).toBeTruthy();
  });
});

describe('appClassName', () => {
  it.each([
    [{ isMobile: false, isTablet: false, dragOver: false, sidebarCollapsed: false }, 'zq-app'],
    [{ isMobile: true, isTablet: false, dragOver: false, sidebarCollapsed: false }, 'zq-app zq-mobile zq-phone'],
    [{ isMobile: true, isTablet: true, dragOver: true, sidebarCollapsed: false }, 'zq-app zq-mobile zq-tablet zq-drag-over'],
    [{ isMobile: false, isTablet: true, dragOver: false, sidebarCollapsed: true }, 'zq-app zq-sidebar-collapsed'],
  ])('%j gives "%s"', (state, cls) => {
    expect(appClassName(state)).toBe(cls);
  });
});
