import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n';
import { indexProgress } from '../../test/indexProgress';
import { buildOutcome, etaText, isBuildComplete, outcomeToast, progressPercent, progressText } from './progress';
import { overlapsIndexedRoot, rootLabel } from './roots';

beforeEach(() => setLocale('en', null));
afterEach(() => setLocale('en', null));

describe('index progress line', () => {
  it.each([
    [
      'native with minutes left',
      indexProgress({ processed: 40, total: 120, estimated_remaining_secs: 75.2, phase: 'native' }),
      'Extracting full-text (native index first) 40/120 (33%)  ⏱ ~2 min',
      33,
    ],
    ['a walk before the total is known', indexProgress({ processed: 2000, total: 0, phase: 'scan' }), 'Creating index…… 2000', 0],
    [
      'metadata with seconds left',
      indexProgress({ processed: 1, total: 3, estimated_remaining_secs: 59.2, phase: 'metadata' }),
      'Extracting file metadata… 1/3 (33%)  ⏱ ~60s',
      33,
    ],
    [
      'under a second left shows no time',
      indexProgress({ processed: 9, total: 10, estimated_remaining_secs: 0.4, phase: 'fulltext' }),
      'Creating index… 9/10 (90%)',
      90,
    ],
    [
      'exactly one minute reads in minutes',
      indexProgress({ processed: 1, total: 2, estimated_remaining_secs: 60, phase: 'fulltext' }),
      'Creating index… 1/2 (50%)  ⏱ ~1 min',
      50,
    ],
    ['percent rounds half up', indexProgress({ processed: 1, total: 8, phase: 'fulltext' }), 'Creating index… 1/8 (13%)', 13],
  ])('%s', (_name, p, text, percent) => {
    expect(progressText(p)).toBe(text);
    expect(progressPercent(p)).toBe(percent);
  });

  it.each([
    [0, ''],
    [0.99, ''],
    [1, '~1s'],
    [1.01, '~2s'],
    [59.2, '~60s'],
    [61, '~2 min'],
    [Number.NaN, ''],
  ])('an estimate of %s s reads "%s"', (secs, text) => {
    expect(etaText(secs)).toBe(text);
  });

  it('follows the language', () => {
    setLocale('zh', null);
    expect(progressText(indexProgress({ processed: 1, total: 2, estimated_remaining_secs: 5, phase: 'fulltext' }))).toBe(
      '正在创建索引… 1/2 (50%)  ⏱ 约 5 秒',
    );
  });
});

describe('end of a build', () => {
  it.each([
    ['the text phase with everything processed', indexProgress({ phase: 'fulltext', processed: 5, total: 5 }), true],
    ['more processed than counted', indexProgress({ phase: 'fulltext', processed: 6, total: 5 }), true],
    ['the text phase still running', indexProgress({ phase: 'fulltext', processed: 4, total: 5 }), false],
    ['another phase at its end', indexProgress({ phase: 'native', processed: 5, total: 5 }), false],
    ['nothing to count', indexProgress({ phase: 'fulltext', processed: 0, total: 0 }), false],
  ])('%s: %s', (_name, p, done) => {
    expect(isBuildComplete(p)).toBe(done);
  });

  it.each([
    [
      'one item with errors is a failed build',
      indexProgress({ total: 1, processed: 1, errors: 1 }),
      'Index build failed: 1 error occurred during indexing',
    ],
    [
      'errors among many items still count as built',
      indexProgress({ total: 9, processed: 9, errors: 2, file_count: 7, chunk_count: 30 }),
      'Index built: 7 files, 30 chunks',
    ],
    [
      'one item without errors is built',
      indexProgress({ total: 1, processed: 1, file_count: 0, chunk_count: 0 }),
      'Index built: 0 files, 0 chunks',
    ],
  ])('%s', (_name, p, toast) => {
    expect(outcomeToast(buildOutcome(p))).toBe(toast);
  });
});

describe('indexed folders', () => {
  it.each([
    ['/Users/x/Projects/', 'Projects'],
    ['/data/docs', 'docs'],
    ['/', '/'],
    ['', ''],
  ])('%s is shown as "%s"', (root, label) => {
    expect(rootLabel(root)).toBe(label);
  });

  const status = (roots: string[]) => ({
    model_downloaded: true,
    tokenizer_downloaded: true,
    model_size: 1,
    tokenizer_size: 1,
    is_index_loaded: true,
    indexed_file_count: 1,
    indexed_chunk_count: 1,
    indexed_root: null,
    indexed_roots: roots.map((root) => ({ root, file_count: 1, chunk_count: 1 })),
  });

  it.each([
    ['a subfolder', '/a/foo/bar', true],
    ['a parent', '/a', true],
    ['the folder itself with a slash', '/a/foo/', true],
    ['a sibling sharing a prefix', '/a/fo', false],
    ['a longer sibling', '/a/foobar', false],
  ])('%s of /a/foo overlaps: %s', (_name, path, overlaps) => {
    expect(overlapsIndexedRoot(status(['/a/foo']), path)).toBe(overlaps);
  });

  it('nothing overlaps without a status', () => {
    expect(overlapsIndexedRoot(null, '/a')).toBe(false);
  });
});
