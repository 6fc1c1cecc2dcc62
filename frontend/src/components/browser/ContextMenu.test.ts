import { describe, expect, it } from 'vitest';
import { menuPosition } from './ContextMenu';

describe('context menu position', () => {
  it.each([
    ['at the pointer when it fits, at most 70 % of the window high', 100, 100, { left: 100, top: 100, maxHeight: 768 * 0.7 }],
    ['moved in from the right edge', 900, 100, { left: 796, top: 100, maxHeight: 768 * 0.7 }],
    ['moved up from the bottom edge', 100, 600, { left: 100, top: 460, maxHeight: 300 }],
  ])('%s', (_name, x, y, expected) => {
    expect(menuPosition(x, y, 1024, 768)).toEqual(expected);
  });

  it.each([
    ['10 px from the right edge opens 228 px left of it', 1270, 100, 1280, 800, { left: 1052, top: 100 }],
    ['small window, bottom right corner', 790, 590, 800, 600, { left: 572, top: 292 }],
    ['exactly fitting is not moved', 1060, 500, 1280, 800, { left: 1060, top: 500 }],
    ['one pixel past the right edge', 1061, 501, 1280, 800, { left: 1052, top: 492 }],
    ['phone-sized window', 300, 500, 360, 640, { left: 132, top: 332 }],
  ])('%s', (_name, x, y, width, height, expected) => {
    const pos = menuPosition(x, y, width, height);
    expect({ left: pos.left, top: pos.top }).toEqual(expected);
    expect(pos.maxHeight).toBe(Math.min(height - pos.top - 8, height * 0.7));
  });

  it('keeps 8 pixels at the top of a very short window', () => {
    expect(menuPosition(10, 100, 1024, 250).top).toBe(8);
  });
});
