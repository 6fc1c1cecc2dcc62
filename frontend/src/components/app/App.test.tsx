// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setShell, PLUGIN } from '../../lib/shell';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { App, appClassName } from './App';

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
