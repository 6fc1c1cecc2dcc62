import type { AppStore } from '../appState';

/** The screens of the main column, in the order of the view switch's keys. */
export type ViewKey = 'files' | 'search' | 'duplicates' | 'ai-classify' | 'storage-analysis';

/** Which screen the main column shows. */
export interface ViewsState {
  currentView: ViewKey;
}

export function initialViewsState(): ViewsState {
  return { currentView: 'files' };
}

export function showView(store: AppStore, view: ViewKey): void {
  if (store.get().currentView !== view) store.set({ currentView: view });
}
