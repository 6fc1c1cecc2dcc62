// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, deferred, settle } from '../../test/fakeBridge';
import { setLocale, type KeyValueStore } from '../i18n';
import { PLUGIN, setShell, type ShellApi } from '../shell';
import type { PlatformInfo } from '../types';
import { AppProvider } from './AppContext';
import { createAppStore, type AppStore } from './appStore';
import { useVolumeRefresh } from './lifecycle';
import { navigateTo } from './flows/goToFolder';
import { beginEarlyStart, FALLBACK_DISK_TOTAL, FALLBACK_DISK_USED, firstFolder, startUp } from './startup';
import { VOLUME_REFRESH_MS } from './slices/volumes/state';

const PLATFORM: PlatformInfo = {
  os: 'linux',
  is_mobile: false,
  home: '/home/u',
  separator: '/',
  quick_access: [
    { label: 'Home', icon_type: 'home', path: '/home/u' },
    { label: 'Desktop', icon_type: 'desktop', path: '/home/u/Desktop' },
  ],
};

const noStorage: KeyValueStore | null = null;

function fullBackend(patch: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return createFakeBridge({
    [PLUGIN.windowShow]: () => null,
    get_os_locale: () => 'en-US',
    get_platform_info: () => PLATFORM,
    list_directory: ({ path }) => [{ name: 'x', path: `${path}/x`, is_dir: false, size: 1, modified: 1, kind: 'other' }],
    disk_info: () => ({ total: 1000, used: 400, available: 600 }),
    list_volumes: () => [
      { name: 'File System', label: '', mount_point: '/', total: 9, used: 1, available: 8, is_removable: false, volume_type: 'fixed' },
    ],
    ai_get_tag_files: () => ({}),
    ai_get_tags: () => ({}),
    ...patch,
  });
}

describe('startUp', () => {
  afterEach(() => {
    setShell(null);
    setLocale('en', null);
  });

  it('runs its steps in order and fills the state', async () => {
    const bridge = fullBackend();
    setShell(bridge.shell);
    const store = createAppStore();
    const marked: string[] = [];
    await startUp(store, { storage: noStorage, browserLanguage: 'en', markPlatform: (os) => marked.push(os) });
    const order = bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith('ai_'));
    expect(order).toEqual([
      PLUGIN.windowShow,
      'get_os_locale',
      'get_platform_info',
      'list_directory',
      'get_file_icon', // the first files' icon, asked for as the listing arrives
      'disk_info',
      'list_volumes',
      'get_vector_index_status',
      'get_file_info',
    ]);
    expect(bridge.commands('get_file_info')[0].args).toEqual({ path: '/home/u/.sorvanta/config/onboarding_done' });
    const s = store.get();
    expect(s.localeVersion).toBe(1);
    expect(s.tags.map((t) => t.label)).toEqual(['Work', 'Important', 'Finance', 'Personal']);
    expect([s.homePath, s.currentPath, s.history]).toEqual(['/home/u', '/home/u/Desktop', ['/home/u/Desktop']]);
    expect([s.homeDiskTotal, s.homeDiskUsed]).toEqual([1000, 400]);
    expect(s.volumes).toHaveLength(1);
    expect(marked).toEqual(['linux']);
    expect(bridge.commands('disk_info')[0].args).toEqual({ path: '/home/u' });
  });

  it('asks for the platform beside the system locale and uses it once the language is settled', async () => {
    const locale = deferred<unknown>();
    const bridge = fullBackend({ get_os_locale: () => locale.promise });
    setShell(bridge.shell);
    const store = createAppStore();
    const starting = startUp(store, { storage: noStorage, browserLanguage: 'en' });
    await settle();
    expect(bridge.commands('get_platform_info')).toHaveLength(1);
    expect([store.get().platform, store.get().localeVersion]).toEqual([null, 0]);
    locale.resolve('en-US');
    await starting;
    expect(store.get().platform?.home).toBe('/home/u');
    expect(bridge.commands('get_platform_info')).toHaveLength(1);
  });

  it('labels the default tags in the language settled at start-up', async () => {
    setShell(fullBackend({ get_os_locale: () => 'zh-CN' }).shell);
    const store = createAppStore();
    await startUp(store, { storage: noStorage, browserLanguage: 'en' });
    expect(store.get().tags.map((t) => t.label)).toEqual(['工作', '重要', '财务', '个人']);
  });

  it('starts in the home folder when no quick-access entry is the desktop', () => {
    expect(firstFolder({ ...PLATFORM, quick_access: [PLATFORM.quick_access[0]] })).toBe('/home/u');
    expect(firstFolder({ ...PLATFORM, quick_access: [] })).toBe('/home/u');
  });

  it('replaces zero disk figures by 256 GiB and 160 GiB, and leaves 0 when the call fails', async () => {
    setShell(fullBackend({ disk_info: () => ({ total: 0, used: 0, available: 0 }) }).shell);
    const store = createAppStore();
    await startUp(store, { storage: noStorage });
    expect([store.get().homeDiskTotal, store.get().homeDiskUsed]).toEqual([FALLBACK_DISK_TOTAL, FALLBACK_DISK_USED]);

    setShell(
      fullBackend({
        disk_info: () => {
          throw 'Command disk_info is not implemented yet';
        },
      }).shell,
    );
    const other = createAppStore();
    await startUp(other, { storage: noStorage });
    expect([other.get().homeDiskTotal, other.get().homeDiskUsed]).toEqual([0, 0]);
    expect(other.get().volumes).toHaveLength(1);
  });

  it('lists the root folder when the platform cannot be learned', async () => {
    const bridge = fullBackend({
      get_platform_info: () => {
        throw 'Command get_platform_info is not implemented yet';
      },
    });
    setShell(bridge.shell);
    const store = createAppStore();
    await startUp(store, { storage: noStorage });
    expect(store.get().currentPath).toBe('/');
    expect(bridge.commands('disk_info')).toHaveLength(0);
  });

  it('goes on when the window, the locale and the volumes cannot be had', async () => {
    const fail = () => {
      throw 'unavailable';
    };
    const bridge = fullBackend({ [PLUGIN.windowShow]: fail, get_os_locale: fail, list_volumes: fail, ai_get_tags: fail });
    setShell(bridge.shell);
    const store = createAppStore();
    await startUp(store, { storage: noStorage, browserLanguage: 'de-DE' });
    expect(store.get().currentPath).toBe('/home/u/Desktop');
    expect(store.get().tags[0].label).toBe('Arbeit');
    expect(store.get().volumes).toEqual([]);
  });

  it('lists the home folder when the desktop folder cannot be listed', async () => {
    setShell(
      fullBackend({
        list_directory: ({ path }) => {
          if (path === '/home/u/Desktop') throw 'IO error: No such file or directory (os error 2)';
          return [];
        },
      }).shell,
    );
    const store = createAppStore();
    await startUp(store, { storage: noStorage });
    expect(store.get().currentPath).toBe('/home/u');
    expect(store.get().history).toEqual(['/home/u']);
    expect(store.get().listError).toBe('');
  });

  it('keeps a folder the user opened while the first listing was still under way', async () => {
    const desktop = deferred<unknown>();
    setShell(
      fullBackend({
        list_directory: ({ path }) => (path === '/home/u/Desktop' ? desktop.promise : []),
      }).shell,
    );
    const store = createAppStore();
    const starting = startUp(store, { storage: noStorage });
    while (store.get().platform === null) await settle();
    await navigateTo(store, '/home/u/Projects');
    desktop.resolve([]);
    await starting;
    expect(store.get().currentPath).toBe('/home/u/Projects');
    expect(store.get().history).toEqual(['/home/u/Projects']);
  });

  it('shows the error when the home folder cannot be listed either, without a current folder', async () => {
    const bridge = fullBackend({
      list_directory: () => {
        throw 'IO error: Permission denied (os error 13)';
      },
    });
    setShell(bridge.shell);
    const store = createAppStore();
    await startUp(store, { storage: noStorage });
    expect(bridge.commands('list_directory').map((c) => c.args.path)).toEqual(['/home/u/Desktop', '/home/u']);
    expect(store.get().currentPath).toBeNull();
    expect(store.get().listError).toMatch(/Permission denied/);
    expect(store.get().volumes).toHaveLength(1);
  });
});

describe('early start', () => {
  afterEach(() => {
    setShell(null);
    setLocale('en', null);
  });

  it('asks for the first folder as soon as the platform answers, and the start-up lists it from that answer', async () => {
    const locale = deferred<unknown>();
    const bridge = fullBackend({ get_os_locale: () => locale.promise });
    setShell(bridge.shell);
    const early = beginEarlyStart();
    await settle();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['get_platform_info', 'list_directory']);
    expect(bridge.commands('list_directory')[0].args).toEqual({ path: '/home/u/Desktop' });

    const store = createAppStore();
    const starting = startUp(store, { storage: noStorage, early });
    await settle();
    // Nothing of the state moves before the language is settled.
    expect([store.get().platform, store.get().currentPath, store.get().localeVersion]).toEqual([null, null, 0]);
    locale.resolve('en-US');
    await starting;
    const s = store.get();
    expect([s.homePath, s.currentPath, s.history]).toEqual(['/home/u', '/home/u/Desktop', ['/home/u/Desktop']]);
    expect(s.entries.map((e) => e.path)).toEqual(['/home/u/Desktop/x']);
    expect(bridge.commands('get_platform_info')).toHaveLength(1);
    expect(bridge.commands('list_directory')).toHaveLength(1);
    expect(bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith('ai_'))).toEqual([
      'get_platform_info',
      'list_directory',
      PLUGIN.windowShow,
      'get_os_locale',
      'disk_info',
      'list_volumes',
      'get_vector_index_status',
      'get_file_info',
    ]);
  });

  it('hands its listing over once, and only for the folder it asked for', async () => {
    setShell(fullBackend().shell);
    const early = beginEarlyStart();
    await early.platform;
    expect(early.listing('/home/u')).toBeNull();
    const listing = early.listing('/home/u/Desktop');
    await expect(listing).resolves.toEqual([{ name: 'x', path: '/home/u/Desktop/x', is_dir: false, size: 1, modified: 1, kind: 'other' }]);
    expect(early.listing('/home/u/Desktop')).toBeNull();
  });

  it('leaves a platform record it cannot read the first folder from to the start-up, which meets it as without', async () => {
    const odd = { ...PLATFORM, quick_access: [null] } as unknown as PlatformInfo;
    const outcome = async (early: boolean) => {
      const bridge = fullBackend({ get_platform_info: () => odd });
      setShell(bridge.shell);
      const store = createAppStore();
      const asked = early ? beginEarlyStart() : null;
      const ended = await startUp(store, { storage: noStorage, early: asked }).then(
        () => 'done',
        () => 'failed',
      );
      return [ended, store.get().platform, store.get().currentPath, bridge.commands('list_directory').length];
    };
    expect(await outcome(true)).toEqual(await outcome(false));
    expect(await outcome(true)).toEqual(['failed', odd, null, 0]);
  });

  it.each([
    ['the platform fails', { get_platform_info: () => Promise.reject('unavailable') }, '/', [], ['/']],
    [
      'the desktop cannot be listed',
      {
        list_directory: ({ path }: Record<string, unknown>) =>
          path === '/home/u/Desktop' ? Promise.reject('IO error: No such file or directory (os error 2)') : [],
      },
      '/home/u',
      ['/home/u/Desktop'],
      ['/home/u/Desktop', '/home/u'],
    ],
  ])('falls back as the start-up does when %s', async (_, patch, current, early, listed) => {
    const bridge = fullBackend(patch);
    setShell(bridge.shell);
    const asked = beginEarlyStart();
    await settle();
    expect(bridge.commands('list_directory').map((c) => c.args.path)).toEqual(early);
    const store = createAppStore();
    await startUp(store, { storage: noStorage, early: asked });
    expect(store.get().currentPath).toBe(current);
    expect(store.get().listError).toBe('');
    expect(bridge.commands('list_directory').map((c) => c.args.path)).toEqual(listed);
  });
});

function VolumeTimer({ store }: { store: AppStore }) {
  useVolumeRefresh(store);
  return null;
}

describe('volume refresh', () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    setShell(null);
  });

  it('asks for the volumes every 15 s and when the window gains focus, until unmounted', async () => {
    vi.useFakeTimers();
    const bridge = fullBackend();
    setShell(bridge.shell as ShellApi);
    const store = createAppStore();
    const view = render(
      <AppProvider store={store}>
        <VolumeTimer store={store} />
      </AppProvider>,
    );
    const count = () => bridge.commands('list_volumes').length;
    expect(count()).toBe(0);
    await act(async () => {
      vi.advanceTimersByTime(VOLUME_REFRESH_MS - 1);
      await settle();
    });
    expect(count()).toBe(0);
    await act(async () => {
      vi.advanceTimersByTime(1);
      await settle();
    });
    expect(count()).toBe(1);
    expect(store.get().volumes).toHaveLength(1);
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
      await settle();
    });
    expect(count()).toBe(2);
    await act(async () => {
      for (const name of ['focus', 'focus', 'blur', 'focus']) window.dispatchEvent(new Event(name));
      await settle();
    });
    expect(count()).toBe(3);
    view.unmount();
    vi.advanceTimersByTime(VOLUME_REFRESH_MS * 3);
    window.dispatchEvent(new Event('blur'));
    window.dispatchEvent(new Event('focus'));
    expect(count()).toBe(3);
  });
});
