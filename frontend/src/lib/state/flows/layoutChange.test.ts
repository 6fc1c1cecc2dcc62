import { describe, expect, it } from 'vitest';
import { createAppStore } from '../appStore';
import { applyLayoutFlags } from './layoutChange';

describe('a change of layout', () => {
  it('closes the drawer when the phone layout ends, and sheets and select mode with the touch layout', () => {
    const store = createAppStore({ isMobile: true, isPhone: true, drawerOpen: true, mobileSheet: 'tags', selectMode: true });
    applyLayoutFlags(store, { isMobile: true, isTablet: true, isPhone: false });
    expect([store.get().drawerOpen, store.get().mobileSheet, store.get().selectMode]).toEqual([false, 'tags', true]);
    applyLayoutFlags(store, { isMobile: false, isTablet: false, isPhone: false });
    expect([store.get().mobileSheet, store.get().selectMode]).toEqual([null, false]);
  });

  it('unfolds a folded sidebar for the touch layout, which has no handle for it', () => {
    const store = createAppStore({ sidebarCollapsed: true });
    applyLayoutFlags(store, { isMobile: true, isTablet: true, isPhone: false });
    expect(store.get().sidebarCollapsed).toBe(false);
  });
});
