import { createContext, useContext, type ReactNode } from 'react';
import { t } from '../i18n';
import type { AppState } from './appState';
import type { AppStore } from './appStore';
import { useStoreSelector } from './store';

const AppStoreContext = createContext<AppStore | null>(null);

export function AppProvider({ store, children }: { store: AppStore; children: ReactNode }) {
  return <AppStoreContext.Provider value={store}>{children}</AppStoreContext.Provider>;
}

export function useAppStore(): AppStore {
  const store = useContext(AppStoreContext);
  if (!store) throw new Error('useAppStore outside AppProvider');
  return store;
}

/** One field (or another stable value) of the shared state; re-renders when it changes. */
export function useAppState<T>(select: (state: AppState) => T): T {
  return useStoreSelector(useAppStore(), select);
}

/** The translator, re-rendering the caller when the language changes. */
export function useT(): typeof t {
  useAppState((s) => s.localeVersion);
  return t;
}
