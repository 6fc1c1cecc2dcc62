import { EventEmitter } from 'node:events';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTally, watchPage } from './harness.mjs';

/** A stand-in for a browser page: it reports script and console errors when told to. */
function standInPage() {
  const page = new EventEmitter();
  return {
    page,
    throwInPage: (message: string) => page.emit('pageerror', new Error(message)),
    logError: (text: string) => page.emit('console', { type: () => 'error', text: () => text }),
    logInfo: (text: string) => page.emit('console', { type: () => 'log', text: () => text }),
  };
}

describe('a journey step', () => {
  afterEach(() => vi.restoreAllMocks());

  it('fails on a page error or a console error that happens while it runs, and only that step', async () => {
    const lines: string[] = [];
    vi.spyOn(console, 'log').mockImplementation((line: string) => void lines.push(line));
    const { page, throwInPage, logError, logInfo } = standInPage();
    watchPage(page);
    const tally = createTally();
    await tally.step('before', async () => logInfo('listing'));
    await tally.step('blank page', async () => throwInPage('n is not a function'));
    await tally.step('console', async () => logError('refused'));
    await tally.step('after', async () => {});
    expect(tally.counts).toEqual({ passed: 2, failed: 2, skipped: 0 });
    expect(lines[1]).toMatch(/^not ok - blank page: page error: .*n is not a function/);
    expect(lines[2]).toBe('not ok - console: console error: refused');
    expect(lines[3]).toBe('ok - after');
  });

  it('passes with an error that the step allows by its design, and with no other', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const { page, logError } = standInPage();
    watchPage(page);
    const tally = createTally();
    const allowPageErrors = [{ pattern: /icon lookup failed/, reason: 'the step makes every icon lookup fail' }];
    await tally.step('allowed', async () => logError('icon lookup failed for .txt'), { allowPageErrors });
    await tally.step('not allowed', async () => logError('other'), { allowPageErrors });
    expect(tally.counts).toEqual({ passed: 1, failed: 1, skipped: 0 });
  });
});
