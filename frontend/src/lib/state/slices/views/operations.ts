import type { AppStore } from '../../appStore';
import type { ViewKey } from './state';

export function showView(store: AppStore, view: ViewKey): void {
  if (store.get().currentView !== view) store.set({ currentView: view });
}
