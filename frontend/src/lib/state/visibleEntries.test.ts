import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../types';
import { visibleEntries, type VisibleEntriesInput } from './visibleEntries';

const entry = (name: string, is_dir = false, size = 0, modified = 0): FileEntry => ({
  name,
  path: `/d/${name}`,
  is_dir,
  size,
  modified,
  kind: is_dir ? 'folder' : 'other',
});

const base = (patch: Partial<VisibleEntriesInput> = {}): VisibleEntriesInput => ({
  currentView: 'files',
  semanticResults: null,
  searchResults: null,
  tagFilter: null,
  tagFilterEntries: null,
  entries: [],
  searchText: '',
  sortField: 'name',
  sortAscending: true,
  ...patch,
});

const names = (list: FileEntry[]) => list.map((e) => e.name);

describe('visibleEntries', () => {
  const entries = [entry('b.txt', false, 30, 3), entry('Zeta', true), entry('a.txt', false, 10, 9), entry('alpha', true)];

  it('puts folders first, then sorts by name without letter case', () => {
    expect(names(visibleEntries(base({ entries })))).toEqual(['alpha', 'Zeta', 'a.txt', 'b.txt']);
  });

  it.each([
    ['in order already', ['alpha', 'Zeta', 'a.txt', 'B.txt', 'b.txt'], ['alpha', 'Zeta', 'a.txt', 'B.txt', 'b.txt']],
    ['in order but the last pair', ['alpha', 'Zeta', 'a.txt', 'c.txt', 'b.txt'], ['alpha', 'Zeta', 'a.txt', 'b.txt', 'c.txt']],
    ['equal names keep their order', ['alpha', 'Zeta', 'b.txt', 'B.TXT', 'a.txt'], ['alpha', 'Zeta', 'a.txt', 'b.txt', 'B.TXT']],
  ])('gives the sorted order for a listing %s, as a list of its own', (_, given, shown) => {
    const listed = given.map((n) => entry(n, n === 'alpha' || n === 'Zeta'));
    const visible = visibleEntries(base({ entries: listed }));
    expect(names(visible)).toEqual(shown);
    expect(visible).not.toBe(listed);
  });

  it('reverses the order within folders and files, keeping folders first', () => {
    expect(names(visibleEntries(base({ entries, sortAscending: false })))).toEqual(['Zeta', 'alpha', 'b.txt', 'a.txt']);
  });

  it.each([
    ['size', ['Zeta', 'alpha', 'a.txt', 'b.txt']],
    ['modified', ['Zeta', 'alpha', 'b.txt', 'a.txt']],
  ] as const)('sorts by %s, keeping the listing order for equal values', (sortField, order) => {
    expect(names(visibleEntries(base({ entries, sortField })))).toEqual(order);
  });

  it.each([
    ['letter case ignored', 'A.T', ['a.txt']],
    ['"*" dropped, as the name search drops it', '*.txt', ['a.txt', 'b.txt']],
    ['only "*" filters nothing', '**', ['alpha', 'Zeta', 'a.txt', 'b.txt']],
  ])('filters by the search text, %s', (_name, searchText, expected) => {
    expect(names(visibleEntries(base({ entries, searchText })))).toEqual(expected);
    expect(names(visibleEntries(base({ currentView: 'search', searchResults: entries, searchText })))).toEqual(expected);
  });

  it('lists the tag filter instead of the folder, and nothing while it loads', () => {
    expect(names(visibleEntries(base({ entries, tagFilter: 'Work', tagFilterEntries: [entry('w.doc')] })))).toEqual(['w.doc']);
    expect(visibleEntries(base({ entries, tagFilter: 'Work', tagFilterEntries: null }))).toEqual([]);
  });

  it('in the search view shows the semantic results unfiltered, else the name results', () => {
    const semantic = [entry('x.md'), entry('y.md')];
    expect(names(visibleEntries(base({ currentView: 'search', semanticResults: semantic, searchText: 'zzz' })))).toEqual(['x.md', 'y.md']);
    expect(visibleEntries(base({ currentView: 'search', semanticResults: [], searchResults: [entry('n')] }))).toEqual([]);
    expect(names(visibleEntries(base({ currentView: 'search', searchResults: [entry('n1'), entry('m1')], searchText: 'n' })))).toEqual([
      'n1',
    ]);
    expect(visibleEntries(base({ currentView: 'search', entries }))).toEqual([]);
  });
});
