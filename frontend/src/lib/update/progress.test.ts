import { describe, expect, it } from 'vitest';
import { newDownloadTally, percentAfter } from './progress';
import type { DownloadEvent } from './updater';

const started = (contentLength?: number | null): DownloadEvent => ({ event: 'Started', data: { contentLength } });
const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });
const finished: DownloadEvent = { event: 'Finished' };

/** The percentages shown after each notice (the last one kept when a notice changes none). */
function shown(notices: DownloadEvent[]): number[] {
  const tally = newDownloadTally();
  let percent = 0;
  return notices.map((n) => {
    percent = percentAfter(tally, n) ?? percent;
    return percent;
  });
}

describe('update download percentage', () => {
  it.each([
    ['counts chunks against the announced length, rounded', [started(1000), chunk(125), chunk(250), chunk(300)], [0, 13, 38, 68]],
    ['stops at 99 when every byte has arrived, until the finish', [started(200), chunk(100), chunk(100), finished], [0, 50, 99, 100]],
    ['stays at 99 when more bytes arrive than announced', [started(100), chunk(150), finished], [0, 99, 100]],
    ['stays at 0 without an announced length, then jumps to 100', [started(), chunk(500), chunk(500), finished], [0, 0, 0, 100]],
    ['treats a null or negative length as none', [started(null), chunk(10), started(-5), chunk(10)], [0, 0, 0, 0]],
    ['ignores chunks of no or bad length', [started(100), chunk(0), chunk(Number.NaN), chunk(-20), chunk(40)], [0, 0, 0, 0, 40]],
    ['shows 100 on a finish that comes without progress', [finished], [100]],
  ])('%s', (_name, notices, expected) => {
    expect(shown(notices)).toEqual(expected);
  });

  it('never shows 100 before the finish notice, whatever the chunk sizes', () => {
    const tally = newDownloadTally();
    percentAfter(tally, started(997));
    for (let i = 0; i < 997; i++) expect(percentAfter(tally, chunk(1))).toBeLessThan(100);
  });
});
