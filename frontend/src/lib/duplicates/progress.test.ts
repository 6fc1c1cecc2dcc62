import { afterEach, describe, expect, it } from 'vitest';
import { setLocale, t, type Locale } from '../i18n';
import { dupProgressLine } from './progress';

describe('dupProgressLine', () => {
  const at = (code: Locale, scanned: number, candidates: number | null) => {
    setLocale(code, null);
    return dupProgressLine({ task_id: 1, phase: candidates === null ? 'walk' : 'hash', scanned, candidates_total: candidates }, t);
  };
  afterEach(() => setLocale('en', null));
  it.each([
    ['en', 1500, null, 'Scanned 1500 files · Analyzing…'],
    ['en', 64, 300, 'Scanned 64 files · 300 to compare'],
    ['en', 64, 0, 'Scanned 64 files · 0 to compare'],
    ['zh', 1500, null, '已扫描 1500 个文件 · 分析中…'],
  ] as const)('%s, %i scanned, %s candidates', (code, scanned, candidates, line) => {
    expect(at(code, scanned, candidates)).toBe(line);
  });
});
