import { initialAppState, type AppState } from './appState';
import { createAppRuntime, type AppRuntime } from './runtime';
import { createStore, type Store } from './store';

/**
 * The page's one store, with the runtime made for it. The slices' operations take
 * it; it imports only the slices' state, which imports no store, so no import of
 * the store's type runs in a circle.
 */
export type AppStore = Store<AppState> & { readonly runtime: AppRuntime };

export function createAppStore(patch: Partial<AppState> = {}): AppStore {
  return { ...createStore({ ...initialAppState(), ...patch }), runtime: createAppRuntime() };
}
