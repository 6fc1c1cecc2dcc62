import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setup } from '../../../../test/classifyScene';
import { deferred, settle } from '../../../../test/fakeBridge';
import { items, plan } from '../../../../test/classifyPlans';
import { setLocale } from '../../../i18n';
import { setShell } from '../../../shell';
import type { ClassifyPlan, FileTriple } from '../../../types';
import { deleteCategory, openStrategyDialog, renameCategory, setCustomScheme, startClassification } from './operations';

const FILES: FileTriple[] = [
  ['/d/a.pdf', 'a.pdf', 'pdf'],
  ['/d/b.jpg', 'b.jpg', 'image'],
];

describe('starting a classification', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it('passes the listed files unchanged with the strategy and shows the plan', async () => {
    const answer = plan({ Docs: items(2, 'Docs') });
    const { bridge, store } = setup(
      { list_all_files: () => FILES, ai_classify_files: () => answer },
      { modal: 'ai-strategy', classifyStrategy: 'by-time', categoryShown: { X: 20 } },
    );
    await startClassification(store);
    expect(bridge.commands('list_all_files')[0].args).toEqual({ root: '/d' });
    expect(bridge.commands('ai_classify_files')[0].args).toEqual({ files: FILES, strategy: 'by-time' });
    expect(store.get()).toMatchObject({
      classifyPlan: answer,
      classifying: false,
      currentView: 'ai-classify',
      modal: null,
      categoryShown: {},
    });
    expect(store.get().toastMessage).toBe('Analyzing 2 files…');
  });

  it('sends a custom scheme as typed to the custom command', async () => {
    const { bridge, store } = setup(
      { list_all_files: () => FILES, ai_classify_custom: () => plan({}) },
      { classifyStrategy: 'custom', customSchemeText: ' Photos\nBills: invoice ' },
    );
    await startClassification(store);
    expect(bridge.commands('ai_classify_custom')[0].args).toEqual({ files: FILES, schemeText: ' Photos\nBills: invoice ' });
    expect(bridge.commands('ai_classify_files')).toHaveLength(0);
  });

  it('refuses a blank custom scheme and keeps the dialog open', async () => {
    const { bridge, store } = setup({}, { classifyStrategy: 'custom', customSchemeText: '  \n ', modal: 'ai-strategy' });
    await startClassification(store);
    expect(bridge.commands('list_all_files')).toHaveLength(0);
    expect(store.get()).toMatchObject({
      modal: 'ai-strategy',
      classifying: false,
      toastMessage: 'Please describe your custom classification scheme first',
    });
  });

  it('cuts a custom scheme at 2,000 characters', () => {
    const { store } = setup();
    setCustomScheme(store, 'x'.repeat(2500));
    expect(store.get().customSchemeText).toHaveLength(2000);
  });

  it.each([
    ['an empty folder', { list_all_files: () => [] }, 'No files to analyze in current directory (including subdirectories)'],
    [
      'a missing folder',
      {
        list_all_files: () => {
          throw 'Directory does not exist: /d';
        },
      },
      'Directory does not exist: /d',
    ],
    [
      'a failed run',
      {
        list_all_files: () => FILES,
        ai_classify_files: () => {
          throw 'Task execution failed: boom';
        },
      },
      'Task execution failed: boom',
    ],
  ])('shows the failure of %s', async (_name, handlers, error) => {
    const { store } = setup(handlers);
    await startClassification(store);
    expect(store.get()).toMatchObject({ classifyError: error, classifyPlan: null, classifying: false });
  });

  it('runs one classification at a time and none without a folder', async () => {
    const gate = deferred<ClassifyPlan>();
    const { bridge, store } = setup({ list_all_files: () => FILES, ai_classify_files: () => gate.promise });
    const first = startClassification(store);
    await settle();
    await startClassification(store);
    expect(bridge.commands('list_all_files')).toHaveLength(1);
    gate.resolve(plan({}));
    await first;
    store.set({ currentPath: null });
    await startClassification(store);
    expect(bridge.commands('list_all_files')).toHaveLength(1);
  });

  it('follows classify-progress only while its run lasts, in order', async () => {
    const gate = deferred<ClassifyPlan>();
    const { bridge, store } = setup({ list_all_files: () => FILES, ai_classify_files: () => gate.promise });
    const run = startClassification(store);
    await settle();
    bridge.emit('classify-progress', { processed: 100, total: 200, phase: 'extract' });
    bridge.emit('classify-progress', { processed: 50, total: 200, phase: 'extract' });
    expect(store.get().classifyProgress).toEqual({ processed: 100, total: 200, phase: 'extract' });
    bridge.emit('classify-progress', { processed: 64, total: 200, phase: 'encode' });
    expect(store.get().classifyProgress).toEqual({ processed: 64, total: 200, phase: 'encode' });
    gate.resolve(plan({}));
    await run;
    expect(store.get().classifyProgress).toBeNull();
    bridge.emit('classify-progress', { processed: 128, total: 200, phase: 'encode' });
    expect(store.get().classifyProgress).toBeNull();
    expect(bridge.calls.some((c) => c.cmd.includes('unlisten'))).toBe(true);
  });

  it('opens the strategy dialog only with a current folder', () => {
    const { store } = setup({}, { currentPath: null });
    openStrategyDialog(store);
    expect(store.get().modal).toBeNull();
    store.set({ currentPath: '/d' });
    openStrategyDialog(store);
    expect(store.get().modal).toBe('ai-strategy');
  });
});

describe('renaming and deleting categories', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  const reviewed = () =>
    plan(
      { Finance: items(2, 'Finance', { category_id: 'finance' }), Photos: items(1, 'Photos') },
      { category_ids: { Finance: 'finance' } },
    );

  it.each([
    ['an empty name', '   ', ''],
    ['the same name', ' Finance ', ''],
    ['a name with a slash', 'a/b', 'Category names cannot contain "/", "\\" or ".."'],
    ['a name with a backslash', 'a\\b', 'Category names cannot contain "/", "\\" or ".."'],
    ['a name that climbs up', '..', 'Category names cannot contain "/", "\\" or ".."'],
    ['the name of another category', 'Photos', 'A category with this name already exists'],
  ])('refuses %s and leaves the plan as it was', (_name, text, message) => {
    const before = reviewed();
    const { store } = setup({}, { classifyPlan: before, renamingCategory: 'Finance', renameText: text });
    renameCategory(store, 'Finance', text);
    expect(store.get().classifyPlan).toBe(before);
    expect(store.get().toastMessage).toBe(message);
    expect(store.get().renamingCategory).toBeNull();
  });

  it('renames with the trimmed name, carrying the shown rows and the fold along', () => {
    const { store } = setup({}, { classifyPlan: reviewed(), categoryShown: { Finance: 30 }, categoryCollapsed: { Finance: true } });
    renameCategory(store, 'Finance', '  Invoices ');
    const s = store.get();
    expect(Object.keys(s.classifyPlan!.categories)).toEqual(['Invoices', 'Photos']);
    expect(s.classifyPlan!.categories.Invoices[0]).toMatchObject({
      category: 'Invoices',
      tag: 'Invoices',
      category_id: '',
      target_folder: '/Users/x/Docs/Invoices',
    });
    expect(s.classifyPlan!.category_ids).toEqual({});
    expect(s.categoryShown).toEqual({ Invoices: 30 });
    expect(s.categoryCollapsed).toEqual({ Invoices: true });
    expect(s.toastMessage).toBe('Renamed to "Invoices"');
  });

  it('deletes a category into the unclassified files', () => {
    const { store } = setup({}, { classifyPlan: reviewed(), categoryShown: { Finance: 30, Photos: 9 } });
    deleteCategory(store, 'Finance');
    const s = store.get();
    expect(Object.keys(s.classifyPlan!.categories)).toEqual(['Photos']);
    expect(s.classifyPlan!.unclassified).toHaveLength(2);
    expect(s.categoryShown).toEqual({ Photos: 9 });
    expect(s.toastMessage).toBe('Deleted category "Finance", 2 files moved to Unclassified');
  });

  it('changes nothing while the plan is being carried out', () => {
    const before = reviewed();
    const { store } = setup({}, { classifyPlan: before, classifyExecuting: true });
    renameCategory(store, 'Finance', 'Invoices');
    deleteCategory(store, 'Photos');
    expect(store.get().classifyPlan).toBe(before);
  });
});
