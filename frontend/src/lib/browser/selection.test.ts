import { describe, expect, it } from 'vitest';
import {
  beyondThreshold,
  clickOpens,
  dragPaths,
  isShownSelected,
  marqueeHits,
  overlaps,
  selectAfterClick,
  selectionAfterMarquee,
  spanRect,
} from './selection';

const none = { shiftKey: false, metaKey: false, ctrlKey: false };
const cmd = { ...none, metaKey: true };
const ctrl = { ...none, ctrlKey: true };
const shift = { ...none, shiftKey: true };

describe('selection by click', () => {
  it.each([
    ['plain click replaces the selection', new Set(['/a', '/b']), '/c', none, ['/c']],
    ['plain click on a selected entry keeps it alone', new Set(['/a', '/b']), '/a', none, ['/a']],
    ['Command adds', new Set(['/a']), '/b', cmd, ['/a', '/b']],
    ['Control removes a selected one', new Set(['/a', '/b']), '/a', ctrl, ['/b']],
    ['Shift toggles like Command (no range)', new Set(['/a']), '/c', shift, ['/a', '/c']],
    ['Shift on the only selected entry empties it', new Set(['/a']), '/a', shift, []],
  ])('%s', (_name, before, path, mods, after) => {
    expect([...selectAfterClick(before, path, mods)].sort()).toEqual(after);
  });

  it('a click opens a folder only without a modifier, and never a file', () => {
    expect(clickOpens(true, none)).toBe(true);
    expect(clickOpens(true, cmd)).toBe(false);
    expect(clickOpens(true, shift)).toBe(false);
    expect(clickOpens(false, none)).toBe(false);
  });

  it('drags the whole selection only when the dragged entry is in it', () => {
    expect(dragPaths(new Set(['/a', '/b']), '/b')).toEqual(['/a', '/b']);
    expect(dragPaths(new Set(['/a', '/b']), '/c')).toEqual(['/c']);
  });

  it('draws an entry selected while the rubber band touches it', () => {
    expect(isShownSelected('/a', new Set(), new Set(['/a']))).toBe(true);
    expect(isShownSelected('/a', new Set(['/a']), null)).toBe(true);
    expect(isShownSelected('/a', new Set(), null)).toBe(false);
  });
});

describe('rubber band', () => {
  it('spans the press point and the pointer in either direction', () => {
    expect(spanRect({ x: 50, y: 40 }, { x: 10, y: 100 })).toEqual({ left: 10, top: 40, width: 40, height: 60 });
  });

  it('starts only at 4 pixels on either axis', () => {
    const p = { x: 100, y: 100 };
    expect(beyondThreshold(p, { x: 103, y: 97 })).toBe(false);
    expect(beyondThreshold(p, { x: 104, y: 100 })).toBe(true);
    expect(beyondThreshold(p, { x: 100, y: 96 })).toBe(true);
  });

  it('counts only overlaps of positive size', () => {
    const box = { left: 0, top: 0, width: 10, height: 10 };
    expect(overlaps(box, { left: 10, top: 0, width: 5, height: 5 })).toBe(false); // touching edge
    expect(overlaps(box, { left: 9, top: 9, width: 5, height: 5 })).toBe(true);
    expect(overlaps(box, { left: 2, top: 2, width: 0, height: 5 })).toBe(false); // no width
  });

  it('selects the rows it touches, added to the base', () => {
    const rows = [0, 1, 2, 3].map((i) => ({ path: `/r${i}`, rect: { left: 0, top: i * 40, width: 300, height: 40 } }));
    const hits = marqueeHits({ left: 100, top: 50, width: 20, height: 40 }, rows);
    expect([...hits]).toEqual(['/r1', '/r2']);
    expect([...selectionAfterMarquee(new Set(['/x']), hits)]).toEqual(['/x', '/r1', '/r2']);
  });
});
