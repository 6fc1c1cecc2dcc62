export type MobileSheet = 'locations' | 'tags' | 'more';

/** The frame around the screens: the sidebar's folds, the language, the mobile layout. */
export interface LayoutState {
  sidebarCollapsed: boolean;
  locationsExpanded: boolean;
  volumesExpanded: boolean;
  tagsExpanded: boolean;
  languagePickerOpen: boolean;
  /** Raised on each language change, so that every text is drawn again. */
  localeVersion: number;
  /** The platform reports a mobile device (the desktop never does). */
  mobileDevice: boolean;
  /** The touch layout, and its size (see `layoutFlags`). */
  isMobile: boolean;
  isTablet: boolean;
  isPhone: boolean;
  drawerOpen: boolean;
  mobileSheet: MobileSheet | null;
}

export function initialLayoutState(): LayoutState {
  return {
    sidebarCollapsed: false,
    locationsExpanded: true,
    volumesExpanded: true,
    tagsExpanded: true,
    languagePickerOpen: false,
    localeVersion: 0,
    mobileDevice: false,
    isMobile: false,
    isTablet: false,
    isPhone: false,
    drawerOpen: false,
    mobileSheet: null,
  };
}
