import { describe, expect, it } from 'vitest';
import type { DuplicateGroup } from '../types';
import { defaultKeptIndex, keptIndexAfterRemoval, mergeGroups, planCleanAll, removePathFromGroups } from './keep';

function group(hash: string, size: number, times: number[]): DuplicateGroup {
  return { hash, size, files: times.map((modified, i) => ({ name: `${hash}${i}`, path: `/d/${hash}${i}`, modified })) };
}

describe('defaultKeptIndex', () => {
  it.each([
    [[300, 100, 100], 1],
    [[300, 0, 100], 1],
    [[5, 5], 0],
    [[9, 8, 7], 2],
  ])('times %j keep %i', (times, expected) => {
    expect(defaultKeptIndex(group('h', 1, times))).toBe(expected);
  });
});

describe('keptIndexAfterRemoval', () => {
  it.each([
    [2, 0, 1],
    [2, 1, 1],
    [0, 1, 0],
    [1, 2, 1],
    [1, 1, -1],
    [-1, 0, -1],
  ])('kept %i, removed %i -> %i', (kept, removed, expected) => {
    expect(keptIndexAfterRemoval(kept, removed)).toBe(expected);
  });
});

describe('removePathFromGroups', () => {
  it('keeps the same kept file when a file before it goes', () => {
    const g = group('a', 10, [1, 2, 3]);
    const { groups, keep } = removePathFromGroups([g], { a: 2 }, '/d/a0');
    expect(groups[0].files.map((f) => f.path)).toEqual(['/d/a1', '/d/a2']);
    expect(groups[0].files[keep.a].path).toBe('/d/a2');
    expect(planCleanAll(groups, keep).paths).toEqual(['/d/a1']);
  });

  it('drops a group left with one file', () => {
    const { groups, keep } = removePathFromGroups([group('a', 10, [1, 2]), group('b', 5, [1, 2])], { a: 0, b: 0 }, '/d/a1');
    expect(groups.map((g) => g.hash)).toEqual(['b']);
    expect(keep).toEqual({ b: 0 });
  });
});

describe('planCleanAll', () => {
  it('skips groups keeping none and sums the rest', () => {
    const groups = [group('a', 10, [1, 2]), group('b', 5, [1, 2, 3]), group('c', 7, [1, 2])];
    expect(planCleanAll(groups, { a: 1, b: -1 })).toEqual({ paths: ['/d/a0', '/d/c1'], space: 17, skipped: 1 });
  });
});

describe('mergeGroups', () => {
  it('puts a later, larger group first and keeps arrival order on ties', () => {
    const merged = mergeGroups([group('five', 5e6, [1, 2]), group('x', 1, [1, 2])], [group('nine', 9e6, [1, 2]), group('y', 1, [1, 2])]);
    expect(merged.map((g) => g.hash)).toEqual(['nine', 'five', 'x', 'y']);
  });

  const sized = (sizes: number[], tag: string) => sizes.map((size, i) => group(`${tag}${i}`, size, [1, 2]));
  it.each([
    ['into an empty list', [], [7, 3, 7]],
    ['after every group', [9, 8], [5, 1]],
    ['before every group', [5, 1], [9, 8]],
    ['between groups, ties after the groups already there', [9, 5, 5, 1], [5, 7, 1, 9, 0]],
    ['nothing', [4, 2], []],
  ])('adds %s as a full stable sort would, keeping the groups already there', (_label, before, added) => {
    const current = sized(before, 'c');
    const arrived = sized(added, 'a');
    const merged = mergeGroups(current, arrived);
    const sorted = [...current, ...arrived].sort((a, b) => b.size - a.size);
    expect(merged.map((g) => g.hash)).toEqual(sorted.map((g) => g.hash));
    current.forEach((g) => expect(merged).toContain(g));
  });
});
