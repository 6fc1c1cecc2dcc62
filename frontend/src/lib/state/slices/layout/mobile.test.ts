import { describe, expect, it } from 'vitest';
import { createAppStore } from '../../appStore';
import { toggleSelectMode } from '../files/selection';
import { layoutFlags, openMobileSheet } from './mobile';

describe('layout flags', () => {
  it.each([
    ['a wide desktop window', false, 1280, false, { isMobile: false, isTablet: false, isPhone: false }],
    ['a desktop window just wide enough', false, 700, false, { isMobile: false, isTablet: false, isPhone: false }],
    ['a narrow desktop window', false, 699, false, { isMobile: true, isTablet: false, isPhone: true }],
    ['a wide touch screen', false, 1280, true, { isMobile: true, isTablet: true, isPhone: false }],
    ['a phone', true, 390, false, { isMobile: true, isTablet: false, isPhone: true }],
    ['a phone turned to 700 wide', true, 700, false, { isMobile: true, isTablet: true, isPhone: false }],
  ])('%s', (_name, mobileDevice, width, coarsePointer, flags) => {
    expect(layoutFlags({ mobileDevice, width, coarsePointer })).toEqual(flags);
  });

  it('switching select mode off empties the selection', () => {
    const store = createAppStore({ selection: new Set(['/a']) });
    toggleSelectMode(store);
    expect([store.get().selectMode, store.get().selection.size]).toEqual([true, 1]);
    toggleSelectMode(store);
    expect([store.get().selectMode, store.get().selection.size]).toEqual([false, 0]);
  });

  it('a sheet closes the drawer', () => {
    const store = createAppStore({ drawerOpen: true });
    openMobileSheet(store, 'more');
    expect([store.get().mobileSheet, store.get().drawerOpen]).toEqual(['more', false]);
  });
});
