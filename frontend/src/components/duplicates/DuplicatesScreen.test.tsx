// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle, type Handler } from '../../test/fakeBridge';
import { expectedPlaces, panelPlaces } from '../../test/resultPanel';
import { formatDate } from '../../lib/format';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, changeLanguage, createAppStore, type AppState } from '../../lib/state';
import type { DuplicateGroup } from '../../lib/types';
import { MultiDeleteConfirm, SingleDeleteConfirm } from '../fileops';
import { DuplicatesScreen } from './DuplicatesScreen';

const MODIFIED = 1_700_000_000;

function group(hash: string, size: number, count: number): DuplicateGroup {
  return {
    hash,
    size,
    files: Array.from({ length: count }, (_, i) => ({ name: `${hash}${i}.txt`, path: `/d/${hash}${i}.txt`, modified: MODIFIED + i })),
  };
}

function show(state: Partial<AppState>, handlers: Record<string, Handler> = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d', currentView: 'duplicates', ...state });
  const view = render(
    <AppProvider store={store}>
      <DuplicatesScreen.Content entries={[]} />
      <MultiDeleteConfirm />
      <SingleDeleteConfirm />
    </AppProvider>,
  );
  const rows = () => [...view.container.querySelectorAll<HTMLElement>('[data-dup-path]')].map((r) => r.dataset.dupPath);
  const row = (path: string) => view.container.querySelector<HTMLElement>(`[data-dup-path="${path}"]`)!;
  const click = (el: Element | null) => fireEvent.click(el!);
  return { bridge, store, view, rows, row, click };
}

describe('duplicates view', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it('deletes one file through the single-file confirmation; the kept file stays kept', async () => {
    const { bridge, store, rows, row, click, view } = show(
      { dupGroups: [group('a', 10, 3)], dupKeep: { a: 2 } },
      { move_to_trash: () => null },
    );
    click(row('/d/a0.txt').querySelector('[data-action="delete-one"]'));
    expect(store.get().singleDeleteConfirm).toEqual({ path: '/d/a0.txt', name: 'a0.txt', source: 'duplicate' });
    const dialog = view.container.querySelector('[data-dialog="single-delete"]')!;
    expect(dialog.textContent).toContain('a0.txt');
    click(dialog.querySelector('[data-action="confirm-delete"]'));
    await act(() => settle());
    expect(bridge.commands('move_to_trash').map((c) => c.args)).toEqual([{ path: '/d/a0.txt' }]);
    expect(rows()).toEqual(['/d/a1.txt', '/d/a2.txt']);
    expect(row('/d/a2.txt').className).toContain('kept');
    expect(store.get().toastMessage).toBe('Deleted: a0.txt');
  });

  it.each([
    [
      'found groups',
      { dupGroups: [group('a', 10, 3)], dupKeep: { a: 0 } },
      ['[data-action="clean-all"]'],
      ['[data-group]', '[data-figure]', '.zq-hint'],
    ],
    ['running scan', { dupScanning: true }, [], ['[data-action="stop-dup"]']],
    ['failed scan', { dupError: 'gone' }, [], ['[role="alert"]']],
  ])('keeps the header of the %s above the scrolling body', (_name, state: Partial<AppState>, head, body) => {
    const { view } = show(state);
    const expected = expectedPlaces(head, body);
    expect(panelPlaces(view.container, Object.keys(expected))).toEqual(expected);
  });

  it('a failed delete leaves the groups as they were', async () => {
    const { store, rows, row, click, view } = show(
      { dupGroups: [group('a', 10, 2)], dupKeep: { a: 0 } },
      {
        move_to_trash: () => {
          throw new Error('locked');
        },
      },
    );
    click(row('/d/a1.txt').querySelector('[data-action="delete-one"]'));
    click(view.container.querySelector('[data-dialog="single-delete"] [data-action="confirm-delete"]'));
    await act(() => settle());
    expect(rows()).toEqual(['/d/a0.txt', '/d/a1.txt']);
    expect(store.get().toastMessage).toContain('locked');
  });

  it('cleans all through the multi-file confirmation with the summed space, closing the view first', async () => {
    let viewWhenTrashed = '';
    const { bridge, store, click, view } = show(
      { dupGroups: [group('a', 2048, 3), group('b', 1024, 2), group('c', 5, 2)], dupKeep: { a: 1, b: 0, c: -1 } },
      {
        move_to_trash_batch: (args) => {
          viewWhenTrashed = `${store.get().currentView}:${store.get().dupGroups.length}`;
          return { moved: (args.paths as string[]).length, failed: [] };
        },
      },
    );
    click(view.container.querySelector('[data-action="clean-all"]'));
    expect(store.get().multiDeleteConfirm).toEqual({ paths: ['/d/a0.txt', '/d/a2.txt', '/d/b1.txt'], count: 3, space: 5120 });
    expect(store.get().toastMessage).toContain('1 group with no kept file selected was skipped entirely');
    const dialog = view.container.querySelector('[data-dialog="multi-delete"]')!;
    expect(dialog.textContent).toContain('5 KB');
    click(dialog.querySelector('[data-action="confirm-delete"]'));
    await act(() => settle());
    expect(viewWhenTrashed).toBe('files:0');
    expect(bridge.commands('move_to_trash_batch')).toHaveLength(1);
    expect(store.get().dupKeep).toEqual({});
  });

  it('cancelling the confirmation trashes nothing', () => {
    const { bridge, store, click, view } = show({ dupGroups: [group('a', 10, 2)], dupKeep: { a: 0 } });
    click(view.container.querySelector('[data-action="clean-all"]'));
    click(view.container.querySelector('[data-dialog="multi-delete"] .zq-btn:not(.danger)'));
    expect(store.get().multiDeleteConfirm).toBeNull();
    expect(bridge.commands('move_to_trash_batch')).toHaveLength(0);
    expect(store.get().dupGroups).toHaveLength(1);
  });

  it('redraws the dates of its rows when the language changes', () => {
    const { store, row } = show({ dupGroups: [group('a', 10, 2)], dupKeep: { a: 0 } });
    const date = () => row('/d/a0.txt').querySelector('.zq-dup-row-date')?.textContent;
    expect(date()).toBe(formatDate(MODIFIED, 'en'));
    act(() => changeLanguage(store, 'zh'));
    expect(date()).toBe(formatDate(MODIFIED, 'zh'));
    act(() => changeLanguage(store, 'en'));
  });

  it('opens the context menu of a row for the file, with its kind and time', () => {
    const { store, row } = show({ dupGroups: [group('a', 10, 2)], dupKeep: { a: 0 } });
    fireEvent.contextMenu(row('/d/a1.txt'), { clientX: 5, clientY: 6 });
    expect(store.get().contextMenu).toEqual({
      x: 5,
      y: 6,
      entry: { name: 'a1.txt', path: '/d/a1.txt', is_dir: false, kind: 'text', size: 0, modified: MODIFIED + 1 },
    });
  });
});
