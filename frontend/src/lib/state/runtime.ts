import { createBrowserStore, type BrowserStore } from '../browser/browserState';
import { latestRequest, type LatestRequest } from '../latest';
import { createDebouncer, type Debouncer } from '../search/debounce';

/** Following one index build's events: ended by its end-of-build event, its silence or `stop`. */
export interface BuildFollowing {
  readonly ended: boolean;
  stop(): void;
}

/**
 * What one page's store carries beside its state: the requests of which the latest
 * wins, timers, subscriptions and marks that no component draws, and the file
 * browser's passing state (its own small store, so a rubber band's moves re-render
 * only what shows it). Made with the store; each slice keeps its part here and
 * nowhere else.
 */
export interface AppRuntime {
  /** The folder listings (navigation). */
  readonly listing: LatestRequest;
  /** The preview's text reads (files). */
  readonly preview: LatestRequest;
  /** The name and content searches, their pause before starting, and the scan still running on the back end. */
  readonly search: { readonly latest: LatestRequest; readonly debounce: Debouncer; running: number | null };
  /** The searches by meaning. */
  readonly semantic: LatestRequest;
  /** The storage view's kind listings. */
  readonly kindFiles: LatestRequest;
  /** The duplicate scans. */
  readonly duplicateScan: LatestRequest;
  /** Encrypted exports seen to end: one that ends before its command's answer keeps its final message. */
  encZipEnds: number;
  /** The index build this page follows: its folder and its event subscription. */
  readonly indexBuild: { root: string | null; following: BuildFollowing | null };
  /** Clears the message line; a newer message restarts it. */
  toastTimer: ReturnType<typeof setTimeout> | null;
  /** The start-up has run for this store. */
  started: boolean;
  readonly browser: BrowserStore;
}

export function createAppRuntime(): AppRuntime {
  return {
    listing: latestRequest(),
    preview: latestRequest(),
    search: { latest: latestRequest(), debounce: createDebouncer(), running: null },
    semantic: latestRequest(),
    kindFiles: latestRequest(),
    duplicateScan: latestRequest(),
    encZipEnds: 0,
    indexBuild: { root: null, following: null },
    toastTimer: null,
    started: false,
    browser: createBrowserStore(),
  };
}
