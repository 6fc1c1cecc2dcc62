import { setLocale, type Locale } from '../../../i18n';
import type { AppStore } from '../../appStore';

export function closeDrawer(store: AppStore): void {
  if (store.get().drawerOpen) store.set({ drawerOpen: false });
}

/** Switches the interface language at once (no reload) and closes the picker. */
export function changeLanguage(store: AppStore, code: Locale): void {
  setLocale(code);
  store.set((s) => ({ localeVersion: s.localeVersion + 1, languagePickerOpen: false }));
}
