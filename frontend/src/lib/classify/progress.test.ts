import { describe, expect, it } from 'vitest';
import type { ClassifyProgressPayload } from '../shell';
import { nextProgress } from './progress';

const p = (processed: number, total: number, phase: ClassifyProgressPayload['phase']): ClassifyProgressPayload => ({
  processed,
  total,
  phase,
});

describe('classification progress', () => {
  it.each([
    ['the first report', null, p(50, 200, 'extract'), p(50, 200, 'extract')],
    ['a later report of the same phase', p(50, 200, 'extract'), p(100, 200, 'extract'), p(100, 200, 'extract')],
    ['a late, smaller report of the same phase', p(150, 200, 'extract'), p(100, 200, 'extract'), p(150, 200, 'extract')],
    ['the next phase, even with fewer files done', p(200, 200, 'extract'), p(64, 200, 'encode'), p(64, 200, 'encode')],
    ['a late report of the earlier phase', p(64, 200, 'encode'), p(150, 200, 'extract'), p(64, 200, 'encode')],
    ['a report of another total (another list)', p(150, 200, 'extract'), p(10, 30, 'extract'), p(10, 30, 'extract')],
  ])('%s', (_name, shown, next, expected) => {
    expect(nextProgress(shown, next)).toEqual(expected);
  });
});
