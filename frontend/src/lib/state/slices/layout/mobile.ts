import type { AppStore } from '../../appStore';
import type { MobileSheet } from './state';

/** At this width and above a touch layout is a tablet's; below it, a phone's. */
export const TABLET_MIN_WIDTH = 700;

export interface LayoutInputs {
  /** The platform reports a mobile device. */
  mobileDevice: boolean;
  /** The viewport's width in CSS pixels. */
  width: number;
  /** The main pointer is coarse (a finger) and cannot hover. */
  coarsePointer: boolean;
}

export interface LayoutFlags {
  isMobile: boolean;
  isTablet: boolean;
  isPhone: boolean;
}

/**
 * The touch layout is on for a mobile device, and on a desktop whose pointer is a
 * finger or whose window is narrower than a tablet; its size follows the width.
 */
export function layoutFlags({ mobileDevice, width, coarsePointer }: LayoutInputs): LayoutFlags {
  const isMobile = mobileDevice || coarsePointer || width < TABLET_MIN_WIDTH;
  const isTablet = isMobile && width >= TABLET_MIN_WIDTH;
  return { isMobile, isTablet, isPhone: isMobile && !isTablet };
}

/**
 * Keeps new flags; leaving the phone layout closes its drawer, leaving the touch
 * layout closes its sheets, and the touch layout has no folded sidebar (it has no
 * handle to unfold it). False when the flags are those kept already.
 */
export function keepLayoutFlags(store: AppStore, flags: LayoutFlags): boolean {
  const s = store.get();
  if (s.isMobile === flags.isMobile && s.isTablet === flags.isTablet && s.isPhone === flags.isPhone) return false;
  store.set({
    ...flags,
    ...(flags.isPhone ? {} : { drawerOpen: false }),
    ...(flags.isMobile ? { sidebarCollapsed: false } : { mobileSheet: null }),
  });
  return true;
}

export function openMobileSheet(store: AppStore, sheet: MobileSheet): void {
  store.set({ mobileSheet: sheet, drawerOpen: false });
}

export function closeMobileSheet(store: AppStore): void {
  store.set({ mobileSheet: null });
}
