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

/** The platform's answer, asked for now and read later: a failure is kept, not thrown. */
function askPlatform(): Promise<{ answer: unknown } | { failed: unknown }> {
  return callCommand('get_platform_info').then(
    (answer) => ({ answer }),
    (failed: unknown) => ({ failed }),
  );
}

/**
 * The page's start-up, once per load: show the window, settle the language, seed
 * the tags, learn the platform, list the first folder (the home folder when that
 * fails), then the home disk and the volumes; the index status is asked for last,
 * without waiting, and then come the first-run dialogs whose markers are missing.
 * When the platform cannot be learned
 * the root folder is listed instead. The platform is asked for beside the language,
 * so that the first listing does not wait for a round trip of its own; its answer
 * is used once the language is settled.
 */
export async function startUp(store: AppStore, options: StartupOptions = {}): Promise<void> {
  showWindow().catch(() => {});

  const settling = initLocale({
    storage: options.storage,
    browserLanguage: options.browserLanguage,
    osLocale: () => callCommand('get_os_locale'),
  });
  const platformAsked = askPlatform();
  await settling;
  store.set((s) => ({ localeVersion: s.localeVersion + 1, tags: defaultTags() }));
  void refreshTags(store);

  let platform: PlatformInfo;
  try {
    const asked = await platformAsked;
    if ('failed' in asked) throw asked.failed;
    const answer = asked.answer;
    if (!isPlatformInfo(answer)) throw new Error('bad platform record');
    platform = { ...answer, quick_access: Array.isArray(answer.quick_access) ? answer.quick_access : [] };
  } catch {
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
  const listed = await navigateTo(store, first);
  if (!listed && store.get().listError !== '' && first !== platform.home) await navigateTo(store, platform.home);
  await readHomeDisk(store, platform.home);
  await refreshVolumes(store);
  void refreshIndexStatus(store);
  await openFirstRunDialogs(store, platform.home, platform.is_mobile === true);
}
