// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge } from '../../test/fakeBridge';
import { setLocale, type Locale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type AppState } from '../../lib/state';
import type { DuplicateGroup, FileEntry, TrashEntry } from '../../lib/types';
import { DuplicatesScreen } from '../duplicates/DuplicatesScreen';
import { TrashDialog } from '../fileops/TrashDialog';
import { SearchScreen } from '../search/SearchScreen';
import { StatusBar } from '../statusbar/StatusBar';

const file = (name: string): FileEntry => ({ name, path: `/d/${name}`, is_dir: false, size: 1, modified: 0, kind: 'text' });
const trashed: TrashEntry = { name: 'a.txt', original_path: '/d/a.txt', trash_path: '/t/a.txt', deleted_at: 0, size: 1, is_dir: false };
/** A group of `copies` files; a group shows 10 before "show more". */
const group = (copies: number): DuplicateGroup => ({
  hash: 'h',
  size: 1,
  files: Array.from({ length: copies }, (_, i) => ({ name: `c${i}.txt`, path: `/d/c${i}.txt`, modified: i })),
});

const PARTS: Record<string, { state: Partial<AppState>; node: ReactNode; selector: string }> = {
  'status bar': { state: {}, node: <StatusBar entries={[file('a.txt')]} />, selector: '[data-side="start"] > span' },
  trash: { state: { trashEntries: [trashed] }, node: <TrashDialog />, selector: '.zq-modal-text' },
  'search count': {
    state: { currentView: 'search', searchText: 'a', searchResults: [file('a.txt')] },
    node: <SearchScreen.Content entries={[file('a.txt')]} />,
    selector: '.zq-result-count',
  },
  'show more': {
    state: { currentView: 'duplicates', dupGroups: [group(11)] },
    node: <DuplicatesScreen.Content entries={[]} />,
    selector: '.zq-show-more',
  },
  'show more of two': {
    state: { currentView: 'duplicates', dupGroups: [group(12)] },
    node: <DuplicatesScreen.Content entries={[]} />,
    selector: '.zq-show-more',
  },
};

function countText(part: string, locale: Locale): string {
  setLocale(locale, null);
  setShell(createFakeBridge({ list_directory: () => [], get_file_icon: () => null }).shell);
  const { state, node, selector } = PARTS[part];
  const store = createAppStore({ currentPath: '/d', ...state });
  const view = render(<AppProvider store={store}>{node}</AppProvider>);
  return view.container.querySelector(selector)?.textContent ?? '';
}

describe('counted items', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    setLocale('en', null);
  });

  it.each([
    ['status bar', 'en', '1 item'],
    ['status bar', 'fr', '1 élément'],
    ['status bar', 'de', '1 Objekt'],
    ['status bar', 'es', '1 elemento'],
    ['status bar', 'zh', '1 项'],
    ['trash', 'en', '1 item'],
    ['trash', 'de', '1 Objekt'],
    ['search count', 'en', '1 item'],
    ['search count', 'fr', '1 élément'],
    ['show more', 'en', 'Show More (1 item)'],
    ['show more', 'es', 'Mostrar más (1 elemento)'],
    ['show more of two', 'en', 'Show More (2 items)'],
    ['show more of two', 'fr', 'Afficher plus (2 éléments)'],
  ] as const)('%s in %s reads "%s"', (part, locale, expected) => {
    expect(countText(part, locale)).toBe(expected);
  });
});
