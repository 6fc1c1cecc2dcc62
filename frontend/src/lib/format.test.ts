import { describe, expect, it } from 'vitest';
import { baseName, formatDate, formatSize, NO_DATE, parentDir } from './format';

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1 MB'],
    [999.9 * 1024 * 1024, '999.9 MB'],
    [1.25 * 1024 ** 3, '1.3 GB'],
    [3 * 1024 ** 3, '3 GB'],
    [2 * 1024 ** 4, '2 TB'],
    [2048 * 1024 ** 4, '2048 TB'],
  ])('formatSize(%s) is %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([null, undefined, -5, Number.NaN])('formatSize(%s) is 0 B', (bytes) => {
    expect(formatSize(bytes as number)).toBe('0 B');
  });
});

describe('formatDate', () => {
  const at = (y: number, mo: number, d: number, h: number, mi: number) => new Date(y, mo - 1, d, h, mi).getTime() / 1000;

  it.each([
    ['zh', at(2026, 1, 31, 9, 5), '2026/01/31 09:05'],
    ['en', at(2026, 1, 31, 9, 5), '01/31/2026 09:05 AM'],
    ['ja', at(2026, 1, 31, 9, 5), '01/31/2026 09:05 AM'],
    ['en', at(2025, 12, 3, 17, 45), '12/03/2025 05:45 PM'],
    ['zh', at(2025, 12, 3, 17, 45), '2025/12/03 17:45'],
  ])('in %s: %s gives %s', (lang, seconds, text) => {
    expect(formatDate(seconds, lang)).toBe(text);
  });

  it.each([0, null, undefined])('formatDate(%s) is the dash', (seconds) => {
    expect(formatDate(seconds as number, 'en')).toBe(NO_DATE);
    expect(NO_DATE).toBe('\u2014');
  });
});

describe('parentDir', () => {
  it.each([
    ['/a/b', '/a'],
    ['/a', '/a'],
    ['/Users', '/Users'],
    ['/a/b/c.txt', '/a/b'],
    ['C:\\x\\y', 'C:\\x'],
    ['C:\\x', 'C:'],
    ['/mixed\\part/z', '/mixed\\part'],
    ['name', 'name'],
  ])('parentDir(%s) is %s', (path, parent) => {
    expect(parentDir(path)).toBe(parent);
  });
});

describe('baseName', () => {
  it.each([
    ['/a/b.txt', 'b.txt'],
    ['C:\\x\\y', 'y'],
    ['plain', 'plain'],
    ['/dir/', ''],
  ])('baseName(%s) is %s', (path, name) => {
    expect(baseName(path)).toBe(name);
  });
});
