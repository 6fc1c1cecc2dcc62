// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyText } from './clipboard';

function setClipboard(writeText: ((t: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, 'clipboard', {
    value: writeText ? { writeText } : undefined,
    configurable: true,
  });
}

describe('copyText', () => {
  afterEach(() => {
    setClipboard(undefined);
    delete (document as { execCommand?: unknown }).execCommand;
  });

  it('uses the clipboard interface when it works', async () => {
    const writeText = vi.fn(async () => {});
    setClipboard(writeText);
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    await expect(copyText('abc')).resolves.toBe(true);
    expect(writeText).toHaveBeenCalledWith('abc');
    expect(exec).not.toHaveBeenCalled();
  });

  it.each([
    ['the interface rejects', async () => Promise.reject(new Error('denied'))],
    ['there is no interface', undefined],
  ])('falls back to a hidden text area when %s', async (_l, writeText) => {
    setClipboard(writeText);
    let copied: string | null = null;
    document.execCommand = vi.fn(() => {
      const area = document.querySelector('textarea')!;
      copied = area.value.slice(area.selectionStart, area.selectionEnd);
      return true;
    });
    await expect(copyText('deadbeef')).resolves.toBe(true);
    expect(copied).toBe('deadbeef');
    expect(document.querySelector('textarea')).toBeNull();
  });

  it.each([
    ['returns false', () => false],
    [
      'throws',
      () => {
        throw new Error('nope');
      },
    ],
  ])('answers false when the copy command %s', async (_l, exec) => {
    setClipboard(undefined);
    document.execCommand = vi.fn(exec);
    await expect(copyText('x')).resolves.toBe(false);
    expect(document.querySelector('textarea')).toBeNull();
  });
});
