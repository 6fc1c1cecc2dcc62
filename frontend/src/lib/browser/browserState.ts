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

const stores = new WeakMap<AppStore, BrowserStore>();

/** The browser state that belongs to the page's store, made on first use. */
export function browserStateOf(app: AppStore): BrowserStore {
  let s = stores.get(app);
  if (!s) {
    s = createStore<BrowserState>({
      marqueeRect: null,
      marqueeSet: null,
      dragSelectRect: null,
      previewEntry: null,
      previewText: null,
      previewLoading: false,
    });
    stores.set(app, s);
  }
  return s;
}
