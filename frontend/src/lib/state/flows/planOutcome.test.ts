import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setup } from '../../../test/classifyScene';
import { items, plan } from '../../../test/classifyPlans';
import { deferred, settle } from '../../../test/fakeBridge';
import { setLocale } from '../../i18n';
import { setShell } from '../../shell';
import { confirmPlan, executePlan, viewTaggedFiles } from './planOutcome';

describe('carrying out a plan', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it('asks before a move and tags at once', async () => {
    const { bridge, store } = setup({ ai_tag_files: () => [] }, { classifyPlan: plan({ A: items(1, 'A') }), classifyMode: 'move' });
    confirmPlan(store);
    expect(store.get().modal).toBe('classify-move-confirm');
    expect(bridge.commands('ai_execute_classify')).toHaveLength(0);
    store.set({ modal: null, classifyMode: 'tag' });
    confirmPlan(store);
    await settle(30);
    expect(bridge.commands('ai_tag_files')).toHaveLength(1);
  });

  it('reports the files moved, lists the folder again and drops the plan', async () => {
    const lines = [
      ...Array.from({ length: 7 }, (_, i) => `f${i} → /d/A/f${i}`),
      'Failed: x - denied',
      'Failed: y - gone',
      'Skipped (protected): z',
    ];
    const sent = plan({ A: items(10, 'A') });
    const { bridge, store } = setup(
      { ai_execute_classify: () => lines },
      { classifyPlan: sent, classifyMode: 'move', currentView: 'ai-classify' },
    );
    await executePlan(store);
    expect(bridge.commands('ai_execute_classify')[0].args).toEqual({ plan: sent });
    expect(bridge.commands('list_directory')[0].args).toEqual({ path: '/d' });
    expect(bridge.commands('ai_get_tag_files')).toHaveLength(1);
    expect(store.get()).toMatchObject({ classifyPlan: null, currentView: 'files', classifyExecuting: false, history: [] });
    expect(store.get().toastMessage).toBe('✓ AI organization complete: 7 files moved to corresponding folders');
  });

  it('tags by plan and names the category with the most unprotected files', async () => {
    const sent = plan({ A: [...items(1, 'A'), ...items(3, 'A', { is_protected: true })], B: items(2, 'B') });
    const { store } = setup(
      { ai_tag_files: () => ['a0.txt → [B]', 'a1.txt → [B]', 'a0.txt → [A]'] },
      { classifyPlan: sent, classifyMode: 'tag' },
    );
    await executePlan(store);
    expect(store.get()).toMatchObject({ classifyDone: true, taggedCategory: 'B', classifyPlan: sent });
    expect(store.get().toastMessage).toBe('✓ Added tags for 3 files');
  });

  it.each([
    ['tag', 'ai_tag_files', 'Adding tags failed: IO error: disk full'],
    ['move', 'ai_execute_classify', 'Moving files failed: IO error: disk full'],
  ] as const)('keeps the plan and says so when %s mode fails', async (mode, command, message) => {
    const sent = plan({ A: items(1, 'A') });
    const { store } = setup(
      {
        [command]: () => {
          throw 'IO error: disk full';
        },
      },
      { classifyPlan: sent, classifyMode: mode, currentView: 'ai-classify' },
    );
    await executePlan(store);
    expect(store.get()).toMatchObject({
      classifyPlan: sent,
      classifyError: 'IO error: disk full',
      classifyExecuting: false,
      classifyDone: false,
      currentView: 'ai-classify',
    });
    expect(store.get().toastMessage).toBe(message);
  });

  it('runs one execution at a time', async () => {
    const gate = deferred<string[]>();
    const { bridge, store } = setup({ ai_tag_files: () => gate.promise }, { classifyPlan: plan({ A: items(1, 'A') }) });
    const first = executePlan(store);
    await settle();
    confirmPlan(store);
    await executePlan(store);
    expect(bridge.commands('ai_tag_files')).toHaveLength(1);
    gate.resolve([]);
    await first;
  });

  it('shows the tagged files through the tag filter', async () => {
    const { bridge, store } = setup(
      { ai_tag_file_entries: () => [] },
      { classifyPlan: plan({}), classifyDone: true, taggedCategory: 'B', currentView: 'ai-classify' },
    );
    await viewTaggedFiles(store);
    expect(bridge.commands('ai_tag_file_entries')[0].args).toEqual({ tag: 'B' });
    expect(store.get()).toMatchObject({ currentView: 'files', classifyPlan: null, classifyDone: false, tagFilter: 'B' });
  });
});
