/** The layout follows the device and the window: leaving the touch layout ends its select mode too. */
import type { AppStore } from '../appStore';
import { endSelectMode } from '../slices/files/selection';
import { keepLayoutFlags, type LayoutFlags } from '../slices/layout/mobile';

/**
 * Applies new flags; leaving the phone layout closes its drawer, leaving the touch
 * layout closes its sheets and ends select mode, and the touch layout has no folded
 * sidebar (it has no handle to unfold it).
 */
export function applyLayoutFlags(store: AppStore, flags: LayoutFlags): void {
  if (keepLayoutFlags(store, flags) && !flags.isMobile) endSelectMode(store);
}
