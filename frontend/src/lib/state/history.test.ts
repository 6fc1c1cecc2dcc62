import { describe, expect, it } from 'vitest';
import { crumbPath, crumbSegments, pushHistory, stepHistory, upPath } from './history';

describe('folder history', () => {
  it('appends to an empty history and points at the new entry', () => {
    expect(pushHistory({ history: [], historyIndex: -1 }, '/a')).toEqual({ history: ['/a'], historyIndex: 0 });
  });

  it('drops the entries after the current one before appending', () => {
    const h = { history: ['/a', '/b', '/c'], historyIndex: 0 };
    expect(pushHistory(h, '/d')).toEqual({ history: ['/a', '/d'], historyIndex: 1 });
  });

  it.each([
    [{ history: ['/a', '/b', '/c'], historyIndex: 1 }, -1, { historyIndex: 0, path: '/a' }],
    [{ history: ['/a', '/b', '/c'], historyIndex: 1 }, 1, { historyIndex: 2, path: '/c' }],
    [{ history: ['/a', '/b'], historyIndex: 0 }, -1, null],
    [{ history: ['/a', '/b'], historyIndex: 1 }, 1, null],
    [{ history: [], historyIndex: -1 }, 1, null],
  ] as const)('steps %j by %i to %j', (h, step, to) => {
    expect(stepHistory({ history: [...h.history], historyIndex: h.historyIndex }, step)).toEqual(to);
  });
});

describe('upPath', () => {
  it.each([
    ['/home/u/Desktop', '/', '/home/u'],
    ['/home/u/', '/', '/home'],
    ['/home', '/', '/'],
    ['/', '/', '/'],
    ['C:\\Users\\u', '\\', 'C:\\Users'],
    ['C:', '\\', '\\'],
  ])('%s with %s goes up to %s', (path, sep, up) => {
    expect(upPath(path, sep)).toBe(up);
  });
});

describe('breadcrumb', () => {
  it('splits at both separators and drops empty pieces', () => {
    expect(crumbSegments('/home//u/x')).toEqual(['home', 'u', 'x']);
    expect(crumbSegments('C:\\a/b')).toEqual(['C:', 'a', 'b']);
  });

  it.each([
    ['/home/u/x', 0, '/', '/home'],
    ['/home/u/x', 2, '/', '/home/u/x'],
    ['C:\\a\\b', 1, '\\', 'C:\\a'],
    ['\\\\srv\\share', 0, '\\', '\\srv'],
    ['/', 0, '/', '/'],
  ])('segment of %s at %i is %s', (path, index, sep, out) => {
    expect(crumbPath(path, index, sep)).toBe(out);
  });
});
