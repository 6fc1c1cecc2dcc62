import { callCommand, showWindow } from '../api';
import { initLocale, type KeyValueStore } from '../i18n';
import type { PlatformInfo } from '../types';
import type { AppStore } from './appStore';
import { openFirstRunDialogs } from './slices/firstRun/operations';
import { navigateTo } from './flows/goToFolder';
import { defaultTags, refreshTags } from './slices/tags/operations';
import { refreshVolumes } from './slices/volumes/operations';
import { refreshIndexStatus } from './slices/aiIndex/operations';

/** Stand-ins for a home disk whose figures read 0: 256 GiB, 160 GiB used. */
export const FALLBACK_DISK_TOTAL = 274_877_906_944;
export const FALLBACK_DISK_USED = 171_798_691_840;

export interface StartupOptions {
  storage?: KeyValueStore | null;
  browserLanguage?: string;
  /** Marks the platform on the document (the look sizes icons by it). */
  markPlatform?(os: string): void;
  /** The platform and the first folder's listing, asked for before the page first rendered. */
  early?: EarlyStart | null;
}

function isPlatformInfo(v: unknown): v is PlatformInfo {
  const p = v as PlatformInfo | null;
  return typeof p === 'object' && p !== null && typeof p.os === 'string' && typeof p.home === 'string';
}

/** The first folder: the quick-access entry of type "desktop", else the home folder. */
export function firstFolder(platform: PlatformInfo): string {
  return platform.quick_access.find((q) => q.icon_type === 'desktop')?.path ?? platform.home;
}

async function readHomeDisk(store: AppStore, home: string): Promise<void> {
  try {
    const disk = await callCommand('disk_info', { path: home });
    store.set({
      homeDiskTotal: disk?.total || FALLBACK_DISK_TOTAL,
      homeDiskUsed: disk?.used || FALLBACK_DISK_USED,
    });
  } catch {
    // both stay 0
  }
}

type Asked = { answer: unknown } | { failed: unknown };

/** An answer asked for now and read later: a failure is kept, not thrown. */
function keep(asking: Promise<unknown>): Promise<Asked> {
  return asking.then(
    (answer) => ({ answer }),
    (failed: unknown) => ({ failed }),
  );
}

function askPlatform(): Promise<Asked> {
  return keep(callCommand('get_platform_info'));
}

/** The platform record of an answer, its quick-access list made a list; null when it is none. */
function platformOf(asked: Asked): PlatformInfo | null {
  if ('failed' in asked || !isPlatformInfo(asked.answer)) return null;
  const answer = asked.answer;
  return { ...answer, quick_access: Array.isArray(answer.quick_access) ? answer.quick_access : [] };
}

/**
 * The start-up's first questions, asked as the page's script starts rather than once the
 * page has rendered: the platform, and as soon as it is known the first folder's listing.
 * Nothing of the state changes until the start-up reads the answers in its own order.
 */
export interface EarlyStart {
  platform: Promise<Asked>;
  /** The listing asked for `path`, once: null for another folder or a second time. */
  listing(path: string): Promise<unknown> | null;
}

export function beginEarlyStart(): EarlyStart {
  let asked: { path: string; answer: Promise<Asked> } | null = null;
  const platform = askPlatform().then((answer) => {
    const known = platformOf(answer);
    try {
      if (known) {
        const path = firstFolder(known);
        asked = { path, answer: keep(callCommand('list_directory', { path })) };
      }
    } catch {
      // No early listing: the start-up meets the same record in its own order.
    }
    return answer;
  });
  return {
    platform,
    listing(path) {
      if (asked === null || asked.path !== path) return null;
      const { answer } = asked;
      asked = null;
      return answer.then((a) => ('failed' in a ? Promise.reject(a.failed) : a.answer));
    },
  };
}

let pageEarlyStart: EarlyStart | null = null;

/** Begins the page's early start (once, as its script starts). */
export function startEarly(): void {
  pageEarlyStart ??= beginEarlyStart();
}

/** The page's early start, handed to its one start-up: null after the first call. */
export function takeEarlyStart(): EarlyStart | null {
  const early = pageEarlyStart;
  pageEarlyStart = null;
  return early;
}

/**
 * The page's start-up, once per load: show the window, settle the language, seed
 * the tags, learn the platform, list the first folder (the home folder when that
 * fails), then the home disk and the volumes; the index status is asked for last,
 * without waiting, and then come the first-run dialogs whose markers are missing.
 * When the platform cannot be learned
 * the root folder is listed instead. The platform is asked for beside the language,
 * so that the first listing does not wait for a round trip of its own; its answer
 * is used once the language is settled. With `early`, the platform's answer and the
 * first folder's listing are those asked for before the page rendered.
 */
export async function startUp(store: AppStore, options: StartupOptions = {}): Promise<void> {
  showWindow().catch(() => {});

  const settling = initLocale({
    storage: options.storage,
    browserLanguage: options.browserLanguage,
    osLocale: () => callCommand('get_os_locale'),
  });
  const early = options.early ?? null;
  const platformAsked = early?.platform ?? askPlatform();
  await settling;
  store.set((s) => ({ localeVersion: s.localeVersion + 1, tags: defaultTags() }));
  void refreshTags(store);

  const platform = platformOf(await platformAsked);
  if (!platform) {
    await navigateTo(store, '/');
    return;
  }
  store.set({
    platform,
    homePath: platform.home,
    quickAccess: platform.quick_access,
    mobileDevice: platform.is_mobile === true,
  });
  options.markPlatform?.(platform.os);

  // A desktop folder that does not exist (common on Linux) falls back to the home folder.
  const first = firstFolder(platform);
  // A listing the user asked for meanwhile supersedes this one (no error then): it is kept.
  const listed = await navigateTo(store, first, true, early?.listing(first) ?? undefined);
  if (!listed && store.get().listError !== '' && first !== platform.home) await navigateTo(store, platform.home);
  await readHomeDisk(store, platform.home);
  await refreshVolumes(store);
  void refreshIndexStatus(store);
  await openFirstRunDialogs(store, platform.home, platform.is_mobile === true);
}
