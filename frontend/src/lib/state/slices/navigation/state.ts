import type { FileEntry, PlatformInfo, QuickAccessEntry } from '../../../types';
import { latestRequest, type LatestRequest } from '../../../latest';

/** The folder listed, its history and the platform's places, shared by every screen. */
export interface NavigationState {
  currentPath: string | null;
  entries: FileEntry[];
  listError: string;
  listing: boolean;
  history: string[];
  historyIndex: number;
  homePath: string;
  platform: PlatformInfo | null;
  quickAccess: QuickAccessEntry[];
  activeLocation: string | null;
}

export function initialNavigationState(): NavigationState {
  return {
    currentPath: null,
    entries: [],
    listError: '',
    listing: false,
    history: [],
    historyIndex: -1,
    homePath: '',
    platform: null,
    quickAccess: [],
    activeLocation: null,
  };
}

export const canGoBack = (s: Pick<NavigationState, 'historyIndex'>): boolean => s.historyIndex > 0;
export const canGoForward = (s: Pick<NavigationState, 'historyIndex' | 'history'>): boolean =>
  s.historyIndex >= 0 && s.historyIndex < s.history.length - 1;

/** What the navigation keeps per store beside its state. */
export interface NavigationRuntime {
  /** The folder listings: the latest wins. */
  readonly listing: LatestRequest;
}

export function createNavigationRuntime(): NavigationRuntime {
  return { listing: latestRequest() };
}

/** The platform's path separator; "/" until the platform is known. */
export const folderSeparator = (s: Pick<NavigationState, 'platform'>): string => s.platform?.separator || '/';

/** The path of `name` in the current folder; null without one. */
export function inCurrentFolder(s: Pick<NavigationState, 'currentPath' | 'platform'>, name: string): string | null {
  const folder = s.currentPath;
  if (!folder) return null;
  const sep = folderSeparator(s);
  return folder.endsWith(sep) ? `${folder}${name}` : `${folder}${sep}${name}`;
}
