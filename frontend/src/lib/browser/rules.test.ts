import { describe, expect, it } from 'vitest';
import { visibleEntries } from '../state/visibleEntries';
import type { FileEntry } from '../types';
import { headerTitle, listColumns, nextSort, resizedWidth, shownWidths, startWidth, widestDateSamples } from './columns';
import { renameRequest } from './rename';
import { buildTree, chainNodePath, isNodeOpen, toggleNode, visibleNodes } from './tree';
import { gridColumnCount, rowWindow } from './virtual';

const entry = (path: string, is_dir = false, size = 0, modified = 0): FileEntry => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  is_dir,
  size,
  modified,
  kind: is_dir ? 'folder' : 'text',
});

describe('rename validation', () => {
  it.each([
    ['new.txt', 'old.txt', 'new.txt'],
    ['  padded.txt  ', 'old.txt', 'padded.txt'],
    ['old.txt', 'old.txt', null],
    ['  old.txt ', 'old.txt', null],
    ['   ', 'old.txt', null],
    ['', 'old.txt', null],
    ['Old.txt', 'old.txt', 'Old.txt'],
    ['  two  spaces .txt ', '  two  spaces .txt ', null],
    ['  two  spaces .txt', '  two  spaces .txt ', 'two  spaces .txt'],
  ])('%j for %j gives %j', (text, current, expected) => {
    expect(renameRequest(text, current)).toBe(expected);
  });
});

describe('sorting', () => {
  it('a click on the active column reverses it; another column starts ascending', () => {
    expect(nextSort('name', 'name', true)).toEqual({ sortField: 'name', sortAscending: false });
    expect(nextSort('size', 'name', false)).toEqual({ sortField: 'size', sortAscending: true });
  });

  it('marks the active column with its direction', () => {
    expect(headerTitle('Size', 'size', 'size', true)).toBe('Size \u2191');
    expect(headerTitle('Size', 'size', 'size', false)).toBe('Size \u2193');
    expect(headerTitle('Name', 'name', 'size', false)).toBe('Name');
  });

  it('keeps folders first in both directions and orders by the field', () => {
    const list = [
      entry('/b.txt', false, 30, 3),
      entry('/Z', true, 1),
      entry('/a.txt', false, 10, 5),
      entry('/c.txt', false, 20, 1),
      entry('/a', true, 9),
    ];
    const order = (sortField: 'name' | 'size' | 'modified', sortAscending: boolean) =>
      visibleEntries({
        currentView: 'files',
        semanticResults: null,
        searchResults: null,
        tagFilter: null,
        tagFilterEntries: null,
        entries: list,
        searchText: '',
        sortField,
        sortAscending,
      }).map((e) => e.name);
    expect(order('name', true)).toEqual(['a', 'Z', 'a.txt', 'b.txt', 'c.txt']);
    expect(order('name', false)).toEqual(['Z', 'a', 'c.txt', 'b.txt', 'a.txt']);
    expect(order('size', false)).toEqual(['a', 'Z', 'b.txt', 'c.txt', 'a.txt']);
    expect(order('modified', true)).toEqual(['Z', 'a', 'c.txt', 'b.txt', 'a.txt']);
  });
});

describe('column resizing', () => {
  it('follows the pointer and stops at 50 pixels', () => {
    expect(resizedWidth(100, 500, 540)).toBe(140);
    expect(resizedWidth(100, 500, 420)).toBe(50);
    expect(resizedWidth(100, 500, 100)).toBe(50);
  });

  it('starts from 100 when no width is recorded', () => {
    expect(startWidth({ size: 120 }, 'size')).toBe(120);
    expect(startWidth({}, 'date')).toBe(100);
  });

  it('gives the name the remaining width', () => {
    expect(listColumns({ name: 0, dir: 200, size: 100, date: 140 }, false)).toBe('minmax(0, 1fr) 100px 140px');
    expect(listColumns({ name: 0, dir: 180, size: 90, date: 140 }, true)).toBe('minmax(0, 1fr) 180px 90px 140px');
  });

  it.each([
    ['widens the date column to its widest date', 140, 157, 157],
    ['keeps a wider date column', 200, 157, 200],
    ['keeps the width before the date is measured', 140, 0, 140],
  ])('%s', (_name, date, fitted, shown) => {
    expect(shownWidths({ name: 0, dir: 200, size: 100, date }, fitted)).toEqual({ name: 0, dir: 200, size: 100, date: shown });
  });

  it.each([
    ['en', ['12/28/2026 10:58 AM', '12/28/2026 10:58 PM']],
    ['ko', ['12/28/2026 10:58 AM', '12/28/2026 10:58 PM']],
    ['zh', ['2026/12/28 10:58', '2026/12/28 22:58']],
  ])('measures two-digit days and months, morning and evening, in %s', (language, samples) => {
    expect(widestDateSamples(language)).toEqual(samples);
  });
});

describe('tree', () => {
  const listing = [entry('/home/u/Desktop/docs', true), entry('/home/u/Desktop/a.txt')];

  it('merges the paths into chain nodes and entry nodes in first-seen order', () => {
    const roots = buildTree(listing, '/');
    expect(roots.map((n) => n.key)).toEqual(['home']);
    const desktop = roots[0].children[0].children[0];
    expect(desktop.key).toBe('home/u/Desktop');
    expect(desktop.entry).toBeNull();
    expect(desktop.children.map((n) => [n.name, n.depth, n.entry?.path])).toEqual([
      ['docs', 3, '/home/u/Desktop/docs'],
      ['a.txt', 3, '/home/u/Desktop/a.txt'],
    ]);
  });

  it('keeps nodes on the Desktop path open and others closed until toggled', () => {
    expect(isNodeOpen('home/u', new Set(), '/home/u/Desktop', '/')).toBe(true);
    expect(isNodeOpen('home/u/Desktop', new Set(), '/home/u/Desktop', '/')).toBe(true);
    expect(isNodeOpen('home/u/Documents', new Set(), '/home/u/Desktop', '/')).toBe(false);
    expect(isNodeOpen('home/u/Desktop/docs', new Set(), '/home/u/Desktop', '/')).toBe(false);
    expect(isNodeOpen('srv', new Set(['srv']), null, '/')).toBe(true);
    expect([...toggleNode(new Set(['a']), 'a', true)]).toEqual([]);
    expect([...toggleNode(new Set(), 'b', false)]).toEqual(['b']);
  });

  it('shows a folder outside the Desktop path as closed chain nodes', () => {
    const roots = buildTree([entry('/srv/data/x.txt')], '/');
    const shown = visibleNodes(roots, (n) => isNodeOpen(n.key, new Set(), '/home/u/Desktop', '/'));
    expect(shown.map((s) => [s.node.key, s.open])).toEqual([['srv', false]]);
    const opened = visibleNodes(roots, (n) => isNodeOpen(n.key, new Set(['srv', 'srv/data']), null, '/'));
    expect(opened.map((s) => s.node.key)).toEqual(['srv', 'srv/data', 'srv/data/x.txt']);
  });

  it("lists a chain node's folder rooted like the current folder", () => {
    expect(chainNodePath('home/u', '/home/u/Desktop', '/')).toBe('/home/u');
    expect(chainNodePath('C:\\u', 'C:\\u\\x', '\\')).toBe('C:\\u');
  });
});

describe('windowing', () => {
  it('draws the rows near the viewport and pads the rest', () => {
    const w = rowWindow(4700, 470, 47, 10000, 5);
    expect(w.first).toBe(95);
    expect(w.last).toBe(116);
    expect(w.padTop).toBe(95 * 47);
    expect(w.padBottom).toBe((10000 - 116) * 47);
  });

  it('stays within the list at both ends', () => {
    expect(rowWindow(-50, 800, 47, 3)).toEqual({ first: 0, last: 3, padTop: 0, padBottom: 0 });
    const end = rowWindow(1e9, 800, 47, 100);
    expect(end.last).toBe(100);
    expect(end.first).toBeLessThanOrEqual(end.last);
    expect(rowWindow(0, 800, 47, 0)).toEqual({ first: 0, last: 0, padTop: 0, padBottom: 0 });
  });

  it('fits grid cells of at least 120 pixels with 12 pixel gaps', () => {
    expect(gridColumnCount(1000, 120, 12)).toBe(7);
    expect(gridColumnCount(251, 120, 12)).toBe(1);
    expect(gridColumnCount(252, 120, 12)).toBe(2);
    expect(gridColumnCount(10, 120, 12)).toBe(1);
  });
});
