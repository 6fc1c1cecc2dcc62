// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, settle, type Handler } from '../../test/fakeBridge';
import { expectedPlaces, panelPlaces } from '../../test/resultPanel';
import { formatDate } from '../../lib/format';
import { setLocale } from '../../lib/i18n';
import { LONG_PRESS_MS } from '../../lib/longPress';
import { setShell } from '../../lib/shell';
import { AppProvider, changeLanguage, createAppStore, type AppState } from '../../lib/state';
import type { FileEntry, StorageAnalysis } from '../../lib/types';
import { MultiDeleteConfirm, SingleDeleteConfirm } from '../fileops';
import { StorageScreen } from './StorageScreen';

const GB = 1024 ** 3;
const MODIFIED = 1_700_000_000;
const file = (name: string, size: number): FileEntry => ({
  name,
  path: `/h/${name}`,
  is_dir: false,
  size,
  modified: MODIFIED,
  kind: 'video',
});

const analysis = (): StorageAnalysis => ({
  categories: [{ kind: 'video', label: 'video', size: 4 * GB, count: 3 }],
  largest_files: [file('big.mkv', 2 * GB), file('mid.mkv', GB)],
  total_analyzed: 4 * GB,
});

function show(state: Partial<AppState>, handlers: Record<string, Handler> = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/h', homePath: '/h', currentView: 'storage-analysis', storageResult: analysis(), ...state });
  const view = render(
    <AppProvider store={store}>
      <StorageScreen.Content entries={[]} />
      <MultiDeleteConfirm />
      <SingleDeleteConfirm />
    </AppProvider>,
  );
  const section = (name: string) =>
    [...view.container.querySelectorAll<HTMLElement>(`[${name}] [data-storage-path]`)].map((r) => r.dataset.storagePath);
  const row = (section: string, path: string) => view.container.querySelector<HTMLElement>(`[${section}] [data-storage-path="${path}"]`)!;
  const confirm = (dialog: string) =>
    fireEvent.click(view.container.querySelector(`[data-dialog="${dialog}"] [data-action="confirm-delete"]`)!);
  return { bridge, store, view, section, row, confirm };
}

describe('storage analysis view', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
    vi.useRealTimers();
  });

  it('keeps its header above the scrolling body of categories, lists and the selection bar', () => {
    const { view } = show({ storageKind: 'video', kindFiles: [file('a.mkv', GB)], storageSelection: ['/h/a.mkv'] });
    const expected = expectedPlaces(
      ['.zq-drive-select'],
      [
        '[data-kind-badge]',
        '[data-selection-bar]',
        '[data-kind]',
        '[data-kind-list] [data-storage-path]',
        '[data-top-files] [data-storage-path]',
      ],
    );
    expect(panelPlaces(view.container, Object.keys(expected))).toEqual(expected);
  });

  it.each(['en', 'de', 'fr', 'zh'] as const)(
    'in %s a category label carries its whole text as its title, for when its ellipsis cuts it',
    (lang) => {
      setLocale(lang);
      const { view } = show({
        storageResult: { ...analysis(), categories: [{ kind: 'spreadsheet', label: 'spreadsheet', size: GB, count: 1 }] },
      });
      const label = view.container.querySelector<HTMLElement>('[data-kind="spreadsheet"] .zq-category-label')!;
      expect(label.textContent).not.toBe('');
      expect(label.title).toBe(label.textContent);
    },
  );

  it('deletes the selection through the multi-file confirmation; a path that failed stays listed', async () => {
    const { bridge, store, view, section, confirm } = show(
      { storageKind: 'video', kindFiles: [file('a.mkv', GB), file('b.mkv', GB)], storageSelection: ['/h/a.mkv', '/h/b.mkv', '/h/big.mkv'] },
      { move_to_trash_batch: () => ({ moved: 2, failed: ['/h/b.mkv'] }) },
    );
    expect(view.container.querySelector('[data-selection-bar]')!.textContent).toContain('4 GB');
    fireEvent.click(view.container.querySelector('[data-action="delete-selection"]')!);
    expect(store.get().multiDeleteConfirm).toEqual({ paths: ['/h/a.mkv', '/h/b.mkv', '/h/big.mkv'], count: 3, space: 4 * GB });
    expect(view.container.querySelector('[data-dialog="multi-delete"]')!.textContent).toContain('4 GB');
    confirm('multi-delete');
    await act(() => settle());
    expect(bridge.commands('move_to_trash_batch').map((c) => c.args)).toEqual([{ paths: ['/h/a.mkv', '/h/b.mkv', '/h/big.mkv'] }]);
    expect(section('data-kind-list')).toEqual(['/h/b.mkv']);
    expect(section('data-top-files')).toEqual(['/h/mid.mkv']);
    expect(store.get().storageSelection).toEqual([]);
    expect(store.get().storageResult!.total_analyzed).toBe(4 * GB);
    expect(store.get().currentView).toBe('storage-analysis');
  });

  it.each([
    ['the top list', 'data-top-files'],
    ['the kind list', 'data-kind-list'],
  ])('deletes one file from %s through the single-file confirmation; it leaves both lists', async (_name, where) => {
    const path = '/h/big.mkv';
    const { bridge, store, view, section, row, confirm } = show(
      { storageKind: 'video', kindFiles: [file('big.mkv', 2 * GB)], storageSelection: [path] },
      { move_to_trash: () => null },
    );
    fireEvent.click(row(where, path).querySelector('[data-action="delete-one"]')!);
    expect(store.get().singleDeleteConfirm).toEqual({ path, name: 'big.mkv', source: 'storage' });
    expect(store.get().storageSelection).toEqual([path]);
    expect(view.container.querySelector('[data-dialog="single-delete"]')!.textContent).toContain(path);
    confirm('single-delete');
    await act(() => settle());
    expect(bridge.commands('move_to_trash').map((c) => c.args)).toEqual([{ path }]);
    expect(section('data-top-files')).toEqual(['/h/mid.mkv']);
    expect(section('data-kind-list')).toEqual([]);
    expect(store.get().storageSelection).toEqual([]);
  });

  it('a duplicate trashed elsewhere leaves the kind list but not the largest files', async () => {
    const { store, confirm, section } = show(
      {
        storageKind: 'video',
        kindFiles: [file('big.mkv', 2 * GB)],
        singleDeleteConfirm: { path: '/h/big.mkv', name: 'big.mkv', source: 'duplicate' },
      },
      { move_to_trash: () => null },
    );
    confirm('single-delete');
    await act(() => settle());
    expect(section('data-kind-list')).toEqual([]);
    expect(store.get().storageResult!.largest_files.map((f) => f.path)).toEqual(['/h/big.mkv', '/h/mid.mkv']);
  });

  it('redraws the dates of its rows when the language changes', () => {
    const { store, row } = show({});
    const date = () => row('data-top-files', '/h/big.mkv').querySelector('.zq-dup-row-date')?.textContent;
    expect(date()).toBe(formatDate(MODIFIED, 'en'));
    act(() => changeLanguage(store, 'zh'));
    expect(date()).toBe(formatDate(MODIFIED, 'zh'));
    act(() => changeLanguage(store, 'en'));
  });

  it('on a phone a long press opens a category and a row its context menu', async () => {
    vi.useFakeTimers();
    const { bridge, store, view, row } = show({ isMobile: true }, { list_files_by_kind: () => ({ total: 0, cancelled: false }) });
    const press = (el: Element) => {
      fireEvent.touchStart(el, { touches: [{ clientX: 3, clientY: 4 }] });
      act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
      fireEvent.touchEnd(el);
    };
    press(view.container.querySelector('[data-kind="video"]')!);
    await act(() => settle());
    expect(bridge.commands('list_files_by_kind').map((c) => c.args.kinds)).toEqual([['video']]);
    press(row('data-top-files', '/h/mid.mkv'));
    expect(store.get().contextMenu).toMatchObject({ x: 3, y: 4, entry: { path: '/h/mid.mkv' } });
    expect(store.get().storageSelection).toEqual([]);
  });
});
