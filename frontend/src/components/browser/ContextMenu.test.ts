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

  it('keeps 8 pixels at the top of a very short window', () => {
    expect(menuPosition(10, 100, 1024, 250).top).toBe(8);
  });
});
