// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { LONG_PRESS_MS } from '../../lib/longPress';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore } from '../../lib/state';
import type { FileContentSearchResult } from '../../lib/types';
import { ContentRow } from './ContentRow';

afterEach(() => {
  cleanup();
  setShell(null);
  vi.useRealTimers();
});

const MATCH: FileContentSearchResult = {
  path: '/d/notes.md',
  name: 'notes.md',
  line_number: 12,
  line_content: 'find the needle',
  match_start: 9,
  match_end: 15,
};
const RECORD = { path: '/d/notes.md', name: 'notes.md', kind: 'text', is_dir: false, size: 0, modified: 0 };

function show(result: FileContentSearchResult, isMobile = false) {
  const bridge = createFakeBridge({ open_in_system: () => null });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d', isMobile });
  const { container } = render(
    <AppProvider store={store}>
      <ContentRow result={result} />
    </AppProvider>,
  );
  return { bridge, store, row: container.querySelector<HTMLElement>('.zq-content-row')! };
}

describe('content match row', () => {
  it.each([
    ['emoji before the match', '🎉🎉 party time', 3, 8, 'party'],
    ['CJK match', '今天的会议记录', 3, 5, '会议'],
    ['astral CJK before the match', '𠮷野家 menu', 4, 8, 'menu'],
  ])('marks the whole match: %s', (_name, line, start, end, marked) => {
    const { row } = show({ ...MATCH, line_content: line, match_start: start, match_end: end });
    expect(row.querySelector('mark')!.textContent).toBe(marked);
    expect(row.querySelector('.zq-content-match-snippet')!.textContent).toBe(line);
    expect(row.title).toBe(line);
  });

  it('names the file and the line', () => {
    const { row } = show(MATCH);
    expect(row.querySelector('.zq-content-match-head')!.textContent).toBe('notes.md L12');
  });

  it('a click opens the file with its application', async () => {
    const { bridge, row } = show(MATCH);
    fireEvent.click(row);
    await act(() => settle());
    expect(bridge.commands('open_in_system').map((c) => c.args)).toEqual([{ path: '/d/notes.md' }]);
  });

  it('a right click, or a long press on a phone, opens the file context menu', () => {
    const desktop = show(MATCH);
    fireEvent.contextMenu(desktop.row, { clientX: 7, clientY: 8 });
    expect(desktop.store.get().contextMenu).toEqual({ x: 7, y: 8, entry: RECORD });
    cleanup();
    vi.useFakeTimers();
    const phone = show(MATCH, true);
    fireEvent.touchStart(phone.row, { touches: [{ clientX: 1, clientY: 2 }] });
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
    expect(phone.store.get().contextMenu).toEqual({ x: 1, y: 2, entry: RECORD });
  });
});
