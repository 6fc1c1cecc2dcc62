// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { items, plan } from '../../test/classifyPlans';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { expectedPlaces, panelPlaces } from '../../test/resultPanel';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type AppState } from '../../lib/state';
import { ModalHost } from '../modals/ModalHost';
import { ClassifyScreen } from './index';

function show(state: Partial<AppState>, handlers = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ai_get_tag_files: () => ({}), ai_get_tags: () => ({}), ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d', currentView: 'ai-classify', ...state });
  const view = render(
    <AppProvider store={store}>
      <ClassifyScreen.Content entries={[]} />
      <ModalHost />
    </AppProvider>,
  );
  const q = (selector: string) => view.container.querySelector(selector) as HTMLElement | null;
  const all = (selector: string) => [...view.container.querySelectorAll(selector)] as HTMLElement[];
  return { bridge, store, view, q, all };
}

beforeEach(() => setLocale('en'));
afterEach(() => {
  cleanup();
  setShell(null);
});

describe('classification view', () => {
  it('shows nothing without a plan, a run or a failure', () => {
    const { view } = show({});
    expect(view.container.innerHTML).toBe('');
  });

  it.each([
    [
      'plan',
      { classifyPlan: plan({ A: items(2, 'A'), B: items(1, 'B') }) },
      ['[data-action="confirm-plan"]'],
      ['[data-figure]', '.zq-classify-group'],
    ],
    ['run', { classifying: true }, [], ['[data-classifying]']],
    ['failure', { classifyError: 'broken' }, [], ['[data-classify-error]']],
  ])('keeps the header of the %s above the scrolling body', (_name, state: Partial<AppState>, head, body) => {
    const { view } = show(state);
    const expected = expectedPlaces(head, body);
    expect(panelPlaces(view.container, Object.keys(expected))).toEqual(expected);
  });

  it('shows the progress of the run and the hint of its phase', () => {
    const { q, store } = show({ classifying: true });
    expect(q('[data-classifying]')!.textContent).toContain('AI is analyzing files…');
    act(() => store.set({ classifyProgress: { processed: 3, total: 10, phase: 'extract' } }));
    expect(q('.zq-ai-mascot-text')!.textContent).toBe('AI is analyzing files… 3/10');
    expect(q('[data-classifying]')!.textContent).toContain('Intelligently classifying files based on selected strategy');
    act(() => store.set({ classifyProgress: { processed: 64, total: 100, phase: 'encode' } }));
    expect(q('[data-classifying]')!.textContent).toContain('Encoding file contents into semantic vectors');
  });

  it('offers Retry after a failure, which runs the classification again', async () => {
    const { q, bridge } = show({ classifyError: 'Directory does not exist: /d' }, { list_all_files: () => [] });
    expect(q('[data-classify-error]')!.textContent).toContain('AI Analysis Failed');
    expect(q('[data-classify-error]')!.textContent).toContain('Directory does not exist: /d');
    fireEvent.click(q('[data-action="retry-classify"]')!);
    await act(() => settle(20));
    expect(bridge.commands('list_all_files')).toHaveLength(1);
    expect(q('[data-classify-error]')!.textContent).toContain('No files to analyze');
  });

  it('shows the figures, then 8 rows of a group of 20 and the rest on request', () => {
    const { q, all } = show({ classifyPlan: plan({ Big: items(20, 'Big') }, { confidence_avg: 0.825 }) });
    expect(all('[data-figure]').map((e) => e.textContent)).toEqual(['20', '1', '83%']);
    expect(all('[data-category="Big"] [data-item-path]')).toHaveLength(8);
    const more = q('[data-show-more="Big"]')!;
    expect(more.textContent).toBe('Show More (12 items)');
    fireEvent.click(more);
    expect(all('[data-category="Big"] [data-item-path]')).toHaveLength(20);
    expect(q('[data-show-more="Big"]')).toBeNull();
  });

  it('orders protected files first and unclassified files last, largest category first', () => {
    const { all, q } = show({
      classifyPlan: plan(
        { Small: items(1, 'Small'), Large: items(3, 'Large') },
        { protected: items(1, '', { protection_reason: 'System file' }), unclassified: items(2, '') },
      ),
    });
    expect(all('[data-category]').map((e) => e.dataset.category)).toEqual(['__protected__', 'Large', 'Small', '__unclassified__']);
    expect(q('[data-category="__protected__"]')!.textContent).toContain('System file');
    expect(q('[data-category="__unclassified__"] .zq-classify-row-conf.danger')!.textContent).toBe('—');
  });

  it('renames a category from its header: the field starts with the label, Enter applies, Escape does not', () => {
    const { q, store } = show({
      classifyPlan: plan(
        { '工作办公/财务报销': items(2, '工作办公/财务报销', { category_id: 'finance' }) },
        { category_ids: { '工作办公/财务报销': 'finance' } },
      ),
    });
    expect(q('.zq-classify-group-name')!.textContent).toBe('Finance & Expense');
    fireEvent.click(q('[data-action="rename-category"]')!);
    let field = q('[data-rename-input]') as HTMLInputElement;
    expect(field.value).toBe('Finance & Expense');
    fireEvent.change(field, { target: { value: 'Nope' } });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(q('[data-rename-input]')).toBeNull();
    expect(Object.keys(store.get().classifyPlan!.categories)).toEqual(['工作办公/财务报销']);
    fireEvent.click(q('[data-action="rename-category"]')!);
    field = q('[data-rename-input]') as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'Invoices' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(Object.keys(store.get().classifyPlan!.categories)).toEqual(['Invoices']);
    expect(q('.zq-classify-group-name')!.textContent).toBe('Invoices');
  });

  it('confirming the field unchanged renames a built-in category to the label it shows', () => {
    const { q, store } = show({
      classifyPlan: plan(
        { '工作办公/财务报销': items(1, '工作办公/财务报销', { category_id: 'finance' }) },
        { category_ids: { '工作办公/财务报销': 'finance' } },
      ),
    });
    fireEvent.click(q('[data-action="rename-category"]')!);
    fireEvent.keyDown(q('[data-rename-input]')!, { key: 'Enter' });
    expect(Object.keys(store.get().classifyPlan!.categories)).toEqual(['Finance & Expense']);
    expect(store.get().classifyPlan!.categories['Finance & Expense'][0].target_folder).toBe('/Users/x/Docs/工作办公/Finance & Expense');
  });

  it('refuses an unsafe name typed in the field', () => {
    const before = plan({ A: items(1, 'A') });
    const { q, store } = show({ classifyPlan: before });
    fireEvent.click(q('[data-action="rename-category"]')!);
    const field = q('[data-rename-input]') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '../up' } });
    fireEvent.blur(field);
    expect(store.get().classifyPlan).toBe(before);
    expect(store.get().toastMessage).toContain('cannot contain');
  });

  it('folds a group from its header', () => {
    const { q, all } = show({ classifyPlan: plan({ A: items(2, 'A') }) });
    fireEvent.click(q('[data-category="A"] .zq-classify-group-head')!);
    expect(all('[data-category="A"] [data-item-path]')).toHaveLength(0);
    fireEvent.click(q('[data-category="A"] .zq-classify-group-head')!);
    expect(all('[data-category="A"] [data-item-path]')).toHaveLength(2);
  });

  it('counts only unprotected categorised files in the move confirmation, less after a deletion', () => {
    const { q } = show({
      classifyMode: 'move',
      classifyPlan: plan({ A: items(5, 'A'), B: [...items(2, 'B'), ...items(1, 'B', { is_protected: true })] }),
    });
    expect(q('.zq-classify-row-target')!.textContent).toBe('→ /Users/x/Docs/A');
    fireEvent.click(q('[data-action="confirm-plan"]')!);
    expect(q('[data-move-detail]')!.textContent).toBe('7 files will be moved into 2 category folders');
    fireEvent.click(q('[data-dialog="classify-move-confirm"] .zq-modal-close')!);
    fireEvent.click(q('[data-category="A"] [data-action="delete-category"]')!);
    fireEvent.click(q('[data-action="confirm-plan"]')!);
    expect(q('[data-move-detail]')!.textContent).toBe('2 files will be moved into 1 category folders');
  });

  it('shows the banner after tagging, with the tag that got the most files', async () => {
    const { q } = show({ classifyPlan: plan({ A: items(1, 'A'), B: items(2, 'B') }) }, { ai_tag_files: () => ['x'] });
    fireEvent.click(q('[data-action="confirm-plan"]')!);
    await act(() => settle(30));
    expect(q('[data-tagged]')!.textContent).toContain('Tags Added Successfully');
    expect(q('[data-tagged]')!.textContent).toContain('B');
    expect(q('[data-action="confirm-plan"]')).toBeNull();
    expect(q('[data-action="classify-done"]')).not.toBeNull();
  });
});

describe('strategy dialog', () => {
  it('keeps Start Analysis disabled for a custom scheme of only spaces', () => {
    const { q, store } = show({ modal: 'ai-strategy', currentView: 'files' });
    const start = () => q('[data-action="start-analysis"]') as HTMLButtonElement;
    expect(start().disabled).toBe(false);
    fireEvent.click(q('[data-strategy="custom"]')!);
    expect(q('[data-strategy="custom"]')!.className).toContain('active');
    const scheme = q('[data-custom-scheme]') as HTMLTextAreaElement;
    expect(scheme.maxLength).toBe(2000);
    fireEvent.change(scheme, { target: { value: '   \n  ' } });
    expect(start().disabled).toBe(true);
    fireEvent.change(scheme, { target: { value: 'Photos' } });
    expect(start().disabled).toBe(false);
    fireEvent.click(q('[data-mode="move"]')!);
    expect(store.get()).toMatchObject({ classifyStrategy: 'custom', customSchemeText: 'Photos', classifyMode: 'move' });
  });

  it('starts the run and closes', async () => {
    const { q, store, bridge } = show(
      { modal: 'ai-strategy', currentView: 'files' },
      { list_all_files: () => [['/d/a', 'a', 'other']], ai_classify_files: () => plan({}) },
    );
    fireEvent.click(q('[data-strategy="by-topic"]')!);
    fireEvent.click(q('[data-action="start-analysis"]')!);
    await act(() => settle(30));
    expect(bridge.commands('ai_classify_files')[0].args).toMatchObject({ strategy: 'by-topic' });
    expect(store.get()).toMatchObject({ modal: null, currentView: 'ai-classify' });
  });
});
