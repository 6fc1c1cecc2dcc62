import { setLocale, type Locale } from '../../../i18n';
import type { AppStore } from '../../appStore';
import type { LayoutState } from './state';

export function openDrawer(store: AppStore): void {
  store.set({ drawerOpen: true });
}

export function closeDrawer(store: AppStore): void {
  if (store.get().drawerOpen) store.set({ drawerOpen: false });
}

export function toggleSidebar(store: AppStore): void {
  store.set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed }));
}

/** The sidebar's sections that fold. */
export type SidebarSection = 'locations' | 'volumes' | 'tags';

const SECTION_TOGGLES: Record<SidebarSection, (s: LayoutState) => Partial<LayoutState>> = {
  locations: (s) => ({ locationsExpanded: !s.locationsExpanded }),
  volumes: (s) => ({ volumesExpanded: !s.volumesExpanded }),
  tags: (s) => ({ tagsExpanded: !s.tagsExpanded }),
};

export function toggleSection(store: AppStore, section: SidebarSection): void {
  store.set(SECTION_TOGGLES[section]);
}

export function toggleLanguagePicker(store: AppStore): void {
  store.set((s) => ({ languagePickerOpen: !s.languagePickerOpen }));
}

/** Switches the interface language at once (no reload) and closes the picker. */
export function changeLanguage(store: AppStore, code: Locale): void {
  setLocale(code);
  store.set((s) => ({ localeVersion: s.localeVersion + 1, languagePickerOpen: false }));
}
