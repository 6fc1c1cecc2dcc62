import type { CSSProperties } from 'react';

/** A transparent layer over the whole window under a small menu; a click on it closes the menu. */
export const MENU_LAYER: CSSProperties = { position: 'fixed', inset: 0, zIndex: 999, background: 'transparent' };
