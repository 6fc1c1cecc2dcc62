import { describe, expect, it } from 'vitest';
import type { FileEntry, VolumeInfo } from '../types';
import { estimatedSpace, kindLabel, scopeDepth, scopeRoots, sharePercent, toggleAll } from './scope';

const vol = (mount_point: string, volume_type: string) => ({ mount_point, volume_type }) as VolumeInfo;
const file = (path: string, size: number) => ({ path, size }) as FileEntry;
const GB = 1024 ** 3;

describe('storage scope', () => {
  it.each([
    ['home', '/home/u', null, ['/home/u'], 5],
    ['home', '', '/cur', ['/cur'], 5],
    ['home', '', null, [], 5],
    ['all', '/home/u', '/cur', ['/', '/data'], 8],
    ['/media/usb', '/home/u', '/cur', ['/media/usb'], 8],
  ])('%s (home %j, current %j) walks %j to depth %i', (scope, home, current, roots, depth) => {
    const volumes = [vol('/', 'fixed'), vol('/media/usb', 'removable'), vol('/data', 'internal')];
    expect(scopeRoots(scope, volumes, home, current)).toEqual(roots);
    expect(scopeDepth(scope)).toBe(depth);
  });

  it('labels kinds by their text, else the fallback, else the id', () => {
    const t = (k: string) => `<${k}>`;
    expect([kindLabel('audio', 'x', t), kindLabel('weird', 'Weird', t), kindLabel('weird', '', t)]).toEqual([
      '<catMusic>',
      'Weird',
      'weird',
    ]);
  });

  it('writes shares with one decimal', () => {
    expect([sharePercent(3 * GB, 12 * GB), sharePercent(5, 0)]).toEqual(['25.0', '0.0']);
  });

  it('estimates the space across both lists', () => {
    const result = { categories: [], total_analyzed: 0, largest_files: [file('/big', 2 * GB)] };
    expect(estimatedSpace(['/k1', '/k2', '/big', '/gone'], result, [file('/k1', GB), file('/k2', GB)])).toBe(4 * GB);
  });

  it('selects all shown rows, or deselects them when all are selected', () => {
    expect(toggleAll(['/x', '/a'], ['/a', '/b'])).toEqual(['/x', '/a', '/b']);
    expect(toggleAll(['/x', '/a', '/b'], ['/a', '/b'])).toEqual(['/x']);
    expect(toggleAll(['/x'], [])).toEqual(['/x']);
  });
});
