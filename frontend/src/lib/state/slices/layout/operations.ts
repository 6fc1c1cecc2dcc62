import { setLocale, type Locale } from '../../../i18n';
import type { AppStore } from '../../appStore';

/** Switches the interface language at once (no reload) and closes the picker. */
export function changeLanguage(store: AppStore, code: Locale): void {
  setLocale(code);
  store.set((s) => ({ localeVersion: s.localeVersion + 1, languagePickerOpen: false }));
}
