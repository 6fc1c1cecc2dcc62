import type { FileEntry } from '../types';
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
  /**
   * The paths of a drag that started in the page, until it ends or drops: a webview may hand
   * the page's own payload back without it (WebKitGTK keeps only the URI list).
   */
  draggedPaths: string[] | null;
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
    draggedPaths: null,
  });
}
