import { describe, expect, it } from 'vitest';
import {
  categoryGroups,
  checkCategoryName,
  deletePlanCategory,
  movableCount,
  movedCount,
  mostTaggedCategory,
  percent,
  renamePlanCategory,
  replaceLastFolder,
} from './plan';
import { item, items, plan } from '../../test/classifyPlans';

describe('plan groups', () => {
  it('orders non-empty categories by size, equal sizes in plan order, with the id from the map or the first item', () => {
    const p = plan(
      {
        A: items(2, 'A'),
        Empty: [],
        B: items(3, 'B', { category_id: 'tech' }),
        C: items(2, 'C'),
      },
      { category_ids: { A: 'finance' } },
    );
    expect(categoryGroups(p).map((g) => [g.key, g.id, g.items.length])).toEqual([
      ['B', 'tech', 3],
      ['A', 'finance', 2],
      ['C', '', 2],
    ]);
  });

  it.each([
    [0.5, 50],
    [0.125, 13],
    [0.005, 1],
    [0.954, 95],
    [1, 100],
    [0, 0],
  ])('%s shows as %s%%', (fraction, whole) => {
    expect(percent(fraction)).toBe(whole);
  });
});

describe('counting', () => {
  it('counts as moved every line that is neither a failure nor a protected skip', () => {
    const lines = [
      ...Array.from({ length: 7 }, (_, i) => `f${i}.txt → /d/Docs/f${i}.txt`),
      'Failed: a.txt - Permission denied',
      'Failed: b.txt - No such file',
      'Skipped (protected): c.sys',
    ];
    expect(movedCount(lines)).toBe(7);
    expect(movedCount([])).toBe(0);
    expect(movedCount(['failed: lower case counts', ' Failed: indented counts'])).toBe(2);
  });

  it('leaves protected items out of the move count', () => {
    const p = plan({ A: [item('a', 'A'), item('b', 'A', { is_protected: true })], B: items(3, 'B') });
    expect(movableCount(p)).toBe(4);
  });

  it.each([
    ['the largest by unprotected items', { A: items(2, 'A'), B: [...items(1, 'B'), ...items(3, 'B', { is_protected: true })] }, 'A'],
    ['the first on a tie', { A: items(2, 'A'), B: items(2, 'B') }, 'A'],
    ['none when every item is protected', { A: items(2, 'A', { is_protected: true }) }, null],
    ['none without categories', {}, null],
  ])('the tagged category is %s', (_name, categories, expected) => {
    expect(mostTaggedCategory(plan(categories))).toBe(expected);
  });
});

describe('category names', () => {
  it.each([
    ['', 'empty'],
    ['Invoices', 'ok'],
    ['Q1 2025', 'ok'],
    ['a.b', 'ok'],
    ['财务', 'ok'],
    ['a/b', 'unsafe'],
    ['/etc', 'unsafe'],
    ['a\\b', 'unsafe'],
    ['..', 'unsafe'],
    ['x..y', 'unsafe'],
    ['.', 'unsafe'],
  ])('%j is %s', (name, verdict) => {
    expect(checkCategoryName(name)).toBe(verdict);
  });

  it.each([
    ['/Users/x/Docs/Finance', '/Users/x/Docs/Invoices'],
    ['/Users/x/Docs/工作办公/财务报销', '/Users/x/Docs/工作办公/Invoices'],
    ['C:\\Users\\x\\Finance', 'C:\\Users\\x/Invoices'],
    ['/Finance', '/Invoices'],
    ['Finance', 'Invoices'],
  ])('the target %s becomes %s', (folder, renamed) => {
    expect(replaceLastFolder(folder, 'Invoices')).toBe(renamed);
  });
});

describe('editing a plan', () => {
  it('renames a category in place: name, tag, empty id, last folder replaced; its id entry goes', () => {
    const p = plan(
      {
        Before: items(1, 'Before'),
        Finance: [item('a.pdf', 'Finance', { category_id: 'finance' }), item('b.pdf', 'Finance', { target_folder: '' })],
        After: items(1, 'After'),
      },
      { category_ids: { Finance: 'finance', Before: 'tech' } },
    );
    const renamed = renamePlanCategory(p, 'Finance', 'Invoices');
    expect(Object.keys(renamed.categories)).toEqual(['Before', 'Invoices', 'After']);
    expect(renamed.category_ids).toEqual({ Before: 'tech' });
    const [a, b] = renamed.categories.Invoices;
    expect(a).toMatchObject({
      category: 'Invoices',
      tag: 'Invoices',
      category_id: '',
      target_folder: '/Users/x/Docs/Invoices',
      file_path: '/Users/x/Docs/a.pdf',
    });
    expect(b.target_folder).toBe('');
    expect(p.categories.Finance[0].category).toBe('Finance');
    expect(categoryGroups(renamed).map((g) => g.key)).toEqual(['Invoices', 'Before', 'After']);
  });

  it('keeps a category named like an object property as a plain entry', () => {
    const renamed = renamePlanCategory(plan({ A: items(1, 'A') }), 'A', '__proto__');
    expect(Object.keys(renamed.categories)).toEqual(['__proto__']);
    expect(Object.getPrototypeOf(renamed.categories)).toBe(Object.prototype);
  });

  it('moves a deleted category to the end of the unclassified files', () => {
    const p = plan({ A: items(5, 'A'), B: items(1, 'B') }, { category_ids: { A: 'x' }, unclassified: [item('u.txt', '')] });
    const after = deletePlanCategory(p, 'A');
    expect(Object.keys(after.categories)).toEqual(['B']);
    expect(after.category_ids).toEqual({});
    expect(after.unclassified.map((i) => i.file_name)).toEqual(['u.txt', 'a0.txt', 'a1.txt', 'a2.txt', 'a3.txt', 'a4.txt']);
    expect(movableCount(after)).toBe(1);
  });
});
