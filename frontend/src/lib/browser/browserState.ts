import type { FileEntry } from '../types';
import type { AppStore } from '../state/appState';
import { createStore, type Store } from '../state/store';
import type { Rect } from './selection';

/** The browser's own passing state: the rubber band and the preview dialog's data. */
export interface BrowserState {
  marqueeRect: Rect | null;
  marqueeSet: Set<string> | null;
  /** The tree view's drag rectangle (it selects nothing). */
  dragSelectRect: Rect | null;
  previewEntry: FileEntry | null;
  previewText: string | null;
  previewLoading: boolean;
}

export type BrowserStore = Store<BrowserState>;

export function createBrowserStore(): BrowserStore {
  return createStore<BrowserState>({
    marqueeRect: null,
    marqueeSet: null,
    dragSelectRect: null,
    previewEntry: null,
    previewText: null,
    previewLoading: false,
  });
}

/** The browser state that belongs to the page's store. */
export function browserStateOf(app: AppStore): BrowserStore {
  return app.runtime.browser;
}
