// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { expectedPlaces, panelPlaces } from '../../test/resultPanel';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, visibleEntries, type AppState } from '../../lib/state';
import type { FileContentSearchResult, FileEntry } from '../../lib/types';
import { SearchScreen } from './SearchScreen';

const entry = (path: string, is_dir = false): FileEntry => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  is_dir,
  size: 1,
  modified: 1_700_000_000,
  kind: is_dir ? 'folder' : 'document',
});
const RESULTS = [entry('/d/reports', true), entry('/d/report.md')];
const MATCH: FileContentSearchResult = {
  path: '/d/notes.md',
  name: 'notes.md',
  line_number: 3,
  line_content: 'the report',
  match_start: 4,
  match_end: 10,
};

function show(isMobile: boolean, state: Partial<AppState> = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], open_in_system: () => null, read_text_file: () => 'text' });
  setShell(bridge.shell);
  const store = createAppStore({
    currentPath: '/d',
    currentView: 'search',
    searchText: 'report',
    searchResults: RESULTS,
    isMobile,
    ...state,
  });
  const { container } = render(
    <AppProvider store={store}>
      <SearchScreen.Content entries={visibleEntries(store.get())} />
    </AppProvider>,
  );
  const click = async (path: string) => {
    fireEvent.click(container.querySelector(`[data-view="search"] [data-path="${path}"]`)!);
    await act(() => settle());
  };
  return { bridge, store, click, container };
}

describe('search results', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it.each([
    ['desktop', false],
    ['phone', true],
  ])('on a %s a folder opens from the results and keeps them for the return bar', async (_name, isMobile) => {
    const { bridge, store, click } = show(isMobile);
    await click('/d/reports');
    expect(bridge.commands('list_directory').map((c) => c.args)).toEqual([{ path: '/d/reports' }]);
    expect(store.get().searchSnapshot).toMatchObject({ query: 'report', searchResults: RESULTS });
    expect(store.get().currentView).toBe('files');
  });

  it.each([
    ['name', {}, '[data-path]'],
    ['content', { contentSearchMode: true, contentSearchResults: [MATCH] }, '[data-content-path]'],
    ['running', { nameSearching: true }, '[data-action="stop-search"]'],
  ])('keeps the header of the %s results above the scrolling body', (_name, state, results) => {
    const { container } = show(false, state);
    const expected = expectedPlaces(['[data-result-count]'], [results]);
    expect(panelPlaces(container, Object.keys(expected))).toEqual(expected);
  });

  it('on a desktop a click on a file previews it', async () => {
    const { bridge, store, click } = show(false);
    await click('/d/report.md');
    expect(store.get().modal).toBe('preview');
    expect(bridge.commands('open_in_system')).toHaveLength(0);
  });

  it('on a phone a tap on a file opens it with its application', async () => {
    const { bridge, store, click } = show(true);
    await click('/d/report.md');
    expect(bridge.commands('open_in_system').map((c) => c.args)).toEqual([{ path: '/d/report.md' }]);
    expect(store.get().modal).toBeNull();
  });

  it('on a phone in select mode a tap toggles the selection', async () => {
    const { bridge, store, click } = show(true);
    act(() => store.set({ selectMode: true }));
    await click('/d/reports');
    expect([...store.get().selection]).toEqual(['/d/reports']);
    expect(bridge.commands('list_directory')).toHaveLength(0);
  });
});
