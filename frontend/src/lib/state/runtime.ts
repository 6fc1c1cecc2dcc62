import { createBrowserStore, type BrowserStore } from '../browser/browserState';

/**
 * What one page's store carries beside its state: counters, timers and marks that
 * no component draws, and the file browser's passing state (its own small store,
 * so a rubber band's moves re-render only what shows it). Made with the store.
 */
export interface AppRuntime {
  /** The latest listing asked for; an older answer that arrives late changes nothing. */
  listingTicket: number;
  /** The latest preview opened; a text read for an older one is dropped. */
  previewTicket: number;
  /** Clears the message line; a newer message restarts it. */
  toastTimer: ReturnType<typeof setTimeout> | null;
  /** The start-up has run for this store. */
  started: boolean;
  readonly browser: BrowserStore;
}

export function createAppRuntime(): AppRuntime {
  return { listingTicket: 0, previewTicket: 0, toastTimer: null, started: false, browser: createBrowserStore() };
}
