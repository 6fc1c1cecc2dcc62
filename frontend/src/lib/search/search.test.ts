import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDebouncer, isPathWithin, matchLineFor, resultClick, splitByCodePoints } from '.';

describe('splitByCodePoints', () => {
  it.each([
    ['ascii', 'hello world', 6, 11, ['hello ', 'world', '']],
    ['emoji before the match', '😀 needle here', 2, 8, ['😀 ', 'needle', ' here']],
    ['emoji is the match', 'a😀b', 1, 2, ['a', '😀', 'b']],
    ['CJK', '文件搜索结果', 2, 4, ['文件', '搜索', '结果']],
    ['CJK after an astral char', '𠀀中文abc', 1, 3, ['𠀀', '中文', 'abc']],
    ['end past the line', 'abc', 1, 99, ['a', 'bc', '']],
    ['start after end', 'abc', 2, 1, ['ab', '', 'c']],
  ])('%s', (_name, line, start, end, [before, match, after]) => {
    expect(splitByCodePoints(line, start, end)).toEqual({ before, match, after });
  });
});

describe('isPathWithin', () => {
  it.each([
    ['/a/foo', '/a/foo', true],
    ['/a/foo', '/a/foo/bar', true],
    ['/a/foo/', '/a/foo/bar', true],
    ['/a/fo', '/a/foo', false],
    ['/a/foo', '/a/foobar/x', false],
    ['/', '/anything', true],
    ['/a/foo/bar', '/a/foo', false],
    ['', '/a', false],
  ])('%s within %s is %s', (root, path, expected) => {
    expect(isPathWithin(root, path)).toBe(expected);
  });
});

describe('createDebouncer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs only the last scheduled call, after its delay', () => {
    const d = createDebouncer();
    const calls: string[] = [];
    d.schedule(() => calls.push('a'), 500);
    vi.advanceTimersByTime(400);
    d.schedule(() => calls.push('ab'), 500);
    vi.advanceTimersByTime(499);
    expect(calls).toEqual([]);
    expect(d.pending).toBe(true);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual(['ab']);
    expect(d.pending).toBe(false);
  });

  it('drops the pending call when cancelled', () => {
    const d = createDebouncer();
    const fn = vi.fn();
    d.schedule(fn, 700);
    d.cancel();
    vi.advanceTimersByTime(1000);
    expect(fn).not.toHaveBeenCalled();
  });
});

describe('resultClick', () => {
  const base = { isDir: false, isMobile: false, selectMode: false, renaming: false, modifier: false };
  it.each([
    ['desktop file', {}, 'preview'],
    ['desktop folder', { isDir: true }, 'open-folder'],
    ['desktop file with a modifier selects', { modifier: true }, 'listing'],
    ['desktop folder with a modifier selects', { isDir: true, modifier: true }, 'listing'],
    ['the row being renamed', { isDir: true, renaming: true }, 'listing'],
    ['phone file opens with its application', { isMobile: true }, 'listing'],
    ['phone folder', { isMobile: true, isDir: true }, 'open-folder'],
    ['phone folder in select mode toggles', { isMobile: true, isDir: true, selectMode: true }, 'listing'],
  ] as const)('%s', (_name, over, expected) => {
    expect(resultClick({ ...base, ...over })).toBe(expected);
  });
});

describe('matchLineFor', () => {
  const match = (line_number: number, line_content: string, match_start: number, match_end: number, path = '/d/a.txt') => ({
    path,
    name: 'a.txt',
    line_number,
    line_content,
    match_start,
    match_end,
  });
  const long = `${'x'.repeat(10)}needle${'y'.repeat(100)}`;

  it.each([
    ['no match for the file', [match(1, 'needle', 0, 6, '/d/b.txt')], null],
    ['one match', [match(3, 'a needle b', 2, 8)], { before: 'a ', match: 'needle', after: ' b', lineNumber: 3, more: 0 }],
    [
      'the text after ends 60 characters after the start',
      [match(1, long, 10, 16)],
      { before: 'x'.repeat(10), match: 'needle', after: 'y'.repeat(54), lineNumber: 1, more: 0 },
    ],
    [
      'an emoji before counts as one',
      [match(2, '😀😀 needle', 3, 9), match(5, 'needle', 0, 6)],
      { before: '😀😀 ', match: 'needle', after: '', lineNumber: 2, more: 1 },
    ],
  ] as const)('%s', (_name, results, expected) => {
    const line = matchLineFor(results as never, '/d/a.txt');
    if (expected === null) expect(line).toBeNull();
    else expect(line).toMatchObject(expected);
  });

  it('lists every match of the file in the tooltip', () => {
    const line = matchLineFor(
      [match(2, 'one needle', 4, 10), match(7, 'two needles', 4, 10), match(1, 'other', 0, 5, '/d/b.txt')],
      '/d/a.txt',
    );
    expect(line?.tooltip).toBe('L2: one needle\nL7: two needles');
  });
});
