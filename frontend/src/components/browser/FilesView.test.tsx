// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../lib/shell';
import { setLocale } from '../../lib/i18n';
import { formatDate } from '../../lib/format';
import { AppProvider, changeLanguage, createAppStore, type AppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { MainColumn } from '../app/MainColumn';
import { BrowserOverlays } from './overlays';

const entry = (path: string, is_dir = false): FileEntry => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  is_dir,
  size: is_dir ? 0 : 2048,
  modified: 1_700_000_000,
  kind: is_dir ? 'folder' : 'text',
});

const ENTRIES = [entry('/home/u/docs', true), entry('/home/u/<img src=x onerror=alert(1)>.txt'), entry('/home/u/b.txt')];

function mount(viewMode: 'list' | 'grid' | 'tree', handlers = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], get_file_icon: () => Promise.reject('none'), ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({
    currentPath: '/home/u',
    entries: ENTRIES,
    viewMode,
    platform: { os: 'linux', is_mobile: false, home: '/home/u', separator: '/', quick_access: [] },
    history: ['/home/u'],
    historyIndex: 0,
  });
  const view = render(
    <AppProvider store={store}>
      <MainColumn />
      <BrowserOverlays />
    </AppProvider>,
  );
  return { bridge, store, ...view };
}

const rowOf = (container: HTMLElement, path: string) =>
  [...container.querySelectorAll<HTMLElement>('[data-path]')].find((el) => el.dataset.path === path) as HTMLElement;

afterEach(() => {
  vi.restoreAllMocks();
  cleanup();
  setShell(null);
  setLocale('en', null);
});

describe('FilesView', () => {
  it('draws names as text in every view', () => {
    for (const mode of ['list', 'grid', 'tree'] as const) {
      const { container, store } = mount(mode);
      act(() => store.set({ treeExpanded: new Set(['home', 'home/u']) }));
      expect(container.querySelector('img[src="x"]')).toBeNull();
      expect(container.textContent).toContain('<img src=x onerror=alert(1)>.txt');
      cleanup();
    }
  });

  it('lists folders first with sizes, a dash for folders, and the count in the status bar', () => {
    const { container } = mount('list');
    const names = [...container.querySelectorAll('.zq-list-row .zq-name-text')].map((e) => e.textContent);
    expect(names).toEqual(['docs', '<img src=x onerror=alert(1)>.txt', 'b.txt']);
    expect(rowOf(container, '/home/u/docs').querySelector('.zq-size')?.textContent).toBe('\u2014');
    expect(rowOf(container, '/home/u/b.txt').querySelector('.zq-size')?.textContent).toBe('2 KB');
    expect(container.querySelector('.zq-statusbar')?.textContent).toContain('3 items');
  });

  it('a click on a folder selects and opens it; with Control it only toggles the selection', async () => {
    const { bridge, store, container } = mount('list');
    fireEvent.click(rowOf(container, '/home/u/docs'), { ctrlKey: true });
    expect([...store.get().selection]).toEqual(['/home/u/docs']);
    expect(bridge.commands('list_directory')).toHaveLength(0);
    fireEvent.click(rowOf(container, '/home/u/docs'));
    await act(() => settle());
    expect(bridge.commands('list_directory').map((c) => c.args)).toEqual([{ path: '/home/u/docs' }]);
  });

  it('sorts by a header click and reverses on the second', () => {
    const { store, container } = mount('list');
    const size = container.querySelector('[data-sort="size"]') as HTMLElement;
    fireEvent.click(size);
    expect(store.get()).toMatchObject({ sortField: 'size', sortAscending: true });
    expect(size.textContent).toBe('Size \u2191');
    fireEvent.click(size);
    expect(store.get().sortAscending).toBe(false);
  });

  it('a double-click on the name starts renaming; Escape ends it without a call', async () => {
    const { bridge, store, container } = mount('list');
    fireEvent.doubleClick(rowOf(container, '/home/u/b.txt').querySelector('.zq-name-text')!);
    const field = container.querySelector('.zq-inline-rename') as HTMLInputElement;
    expect(field.value).toBe('b.txt');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(store.get().inlineRenamePath).toBeNull();
    expect(bridge.commands('rename_item')).toHaveLength(0);
  });

  it('Enter in the rename field renames the entry', async () => {
    const { bridge, store, container } = mount('grid', { rename_item: () => '/home/u/c.txt' });
    act(() => store.set({ inlineRenamePath: '/home/u/b.txt', inlineRenameText: 'b.txt' }));
    const field = container.querySelector('.zq-inline-rename') as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'c.txt' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await act(() => settle(20));
    expect(bridge.commands('rename_item').map((c) => c.args)).toEqual([{ oldPath: '/home/u/b.txt', newName: 'c.txt' }]);
  });

  it('a right click opens the menu whose Preview shows the text', async () => {
    const { store, container } = mount('list', { read_text_file: () => 'line one' });
    fireEvent.contextMenu(rowOf(container, '/home/u/b.txt'), { clientX: 10, clientY: 10 });
    expect(store.get().contextMenu?.entry?.path).toBe('/home/u/b.txt');
    fireEvent.click(container.querySelector('[data-item="preview"]')!);
    await act(() => settle(20));
    expect(store.get().modal).toBe('preview');
    expect(store.get().contextMenu).toBeNull();
  });

  it('shows the paste button while the clipboard holds paths', () => {
    const { store, container } = mount('list');
    expect(container.querySelector('.zq-paste-fab')).toBeNull();
    act(() => store.set({ clipboard: { paths: ['/x'], op: 'copy' } }));
    expect(container.querySelector('.zq-paste-fab')?.textContent).toContain('Ctrl+V');
  });

  it('draws the chain of folders in the tree, closed outside the Desktop path', () => {
    const { store, container } = mount('tree');
    const items = () => [...container.querySelectorAll('.zq-tree-item')].map((e) => e.getAttribute('data-key'));
    expect(items()).toEqual(['home']);
    act(() => store.set({ treeExpanded: new Set(['home', 'home/u']) }));
    expect(items()).toEqual(['home', 'home/u', 'home/u/docs', 'home/u/<img src=x onerror=alert(1)>.txt', 'home/u/b.txt']);
  });

  it('redraws the dates of shown rows when the language changes', () => {
    const { store, container } = mount('list');
    const date = () => rowOf(container, '/home/u/b.txt').querySelector('.zq-date')?.textContent;
    expect(date()).toBe(formatDate(1_700_000_000, 'en'));
    act(() => changeLanguage(store, 'zh'));
    expect(date()).toBe(formatDate(1_700_000_000, 'zh'));
    expect(date()).not.toBe(formatDate(1_700_000_000, 'en'));
  });

  it('marks the first content match of a row while content results are held', () => {
    const { store, container } = mount('list');
    const line = () => rowOf(container, '/home/u/b.txt').querySelector('[data-content-match]');
    expect(line()).toBeNull();
    const match = (line_number: number, line_content: string) => ({
      path: '/home/u/b.txt',
      name: 'b.txt',
      line_number,
      line_content,
      match_start: 4,
      match_end: 9,
    });
    act(() => store.set({ contentSearchResults: [match(4, 'the zebra crossing'), match(9, 'one zebra more')] }));
    expect(line()?.textContent).toBe('L4: the zebra crossing +1');
    expect(line()?.querySelector('mark')?.textContent).toBe('zebra');
    expect(line()?.getAttribute('title')).toBe('L4: the zebra crossing\nL9: one zebra more');
    expect(rowOf(container, '/home/u/docs').querySelector('[data-content-match]')).toBeNull();
  });

  it('offers the views in the order list, grid, tree', () => {
    const { container } = mount('list');
    const labels = [...container.querySelectorAll('.zq-view-toggle button')].map((b) => b.getAttribute('aria-label'));
    expect(labels).toEqual(['List View', 'Grid View', 'Tree View']);
  });

  it('keeps a name with spaces at its ends when the rename is committed unchanged', async () => {
    const { bridge, store, container } = mount('list', { rename_item: () => '/home/u/x' });
    const spaced = entry('/home/u/  two  spaces .txt ');
    act(() => store.set({ entries: [spaced] }));
    expect(rowOf(container, spaced.path).querySelector('.zq-name-text')?.textContent).toBe('  two  spaces .txt ');
    fireEvent.doubleClick(rowOf(container, spaced.path).querySelector('.zq-name-text')!);
    const field = container.querySelector('.zq-inline-rename') as HTMLInputElement;
    expect(field.value).toBe('  two  spaces .txt ');
    fireEvent.keyDown(field, { key: 'Enter' });
    await act(() => settle(20));
    expect(bridge.commands('rename_item')).toHaveLength(0);
    expect(store.get().inlineRenamePath).toBeNull();
  });

  it('shows the list error instead of the view', () => {
    const { store, container } = mount('list');
    act(() => store.set({ listError: 'Not found: /gone' }));
    expect(container.querySelector('.zq-error')?.textContent).toBe('Not found: /gone');
    expect(container.querySelector('.zq-list')).toBeNull();
  });

  it.each([
    ['list', false],
    ['grid', false],
    ['list', true],
    ['grid', true],
  ] as const)('a press on the background of the %s view clears the selection (touch layout: %s)', (mode, isMobile) => {
    const { container, store } = mount(mode);
    act(() => store.set({ isMobile, selection: new Set(['/home/u/b.txt']) }));
    fireEvent.mouseDown(container.querySelector('[data-region="files"]')!, { button: 0 });
    fireEvent.mouseUp(window);
    expect(store.get().selection.size).toBe(0);
    act(() => store.set({ selection: new Set(['/home/u/b.txt']) }));
    fireEvent.mouseDown(rowOf(container, '/home/u/b.txt'), { button: 0 });
    fireEvent.mouseUp(window);
    expect(store.get().selection.has('/home/u/b.txt')).toBe(true);
  });

  it.each([
    ['the grid', (c: HTMLElement) => c.querySelector<HTMLElement>('.zq-grid')!],
    ['the content area around the grid', (c: HTMLElement) => c.querySelector<HTMLElement>('[data-region="content"]')!],
  ] as const)('after a rubber band in the grid, a press on the background below the items (%s) clears the selection', (_, below) => {
    const { container, store } = mount('grid');
    // Three cells in a row, 100 px wide and 130 high, from the top left of the view.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const i = ENTRIES.findIndex((e) => e.path === this.dataset.path);
      const left = i < 0 ? 0 : 20 + i * 112;
      return {
        left,
        top: 20,
        width: i < 0 ? 0 : 100,
        height: i < 0 ? 0 : 130,
        right: left + 100,
        bottom: 150,
        x: left,
        y: 20,
        toJSON: () => ({}),
      };
    });
    fireEvent.mouseDown(container.querySelector('.zq-grid')!, { button: 0, clientX: 240, clientY: 400 });
    fireEvent.mouseMove(window, { clientX: 100, clientY: 100 });
    fireEvent.mouseUp(window, { clientX: 100, clientY: 100 });
    fireEvent.click(container.querySelector('.zq-grid')!, { clientX: 100, clientY: 100 });
    const banded = [...store.get().selection].sort();
    expect(banded).toEqual(['/home/u/<img src=x onerror=alert(1)>.txt', '/home/u/docs']);
    expect(container.querySelectorAll('.zq-grid-item.selected')).toHaveLength(2);

    fireEvent.mouseDown(below(container), { button: 0, clientX: 200, clientY: 600 });
    fireEvent.mouseUp(window, { clientX: 200, clientY: 600 });
    fireEvent.click(below(container), { clientX: 200, clientY: 600 });
    expect(store.get().selection.size).toBe(0);
    expect(container.querySelectorAll('.zq-grid-item.selected')).toHaveLength(0);
  });
});

export type { AppStore };
