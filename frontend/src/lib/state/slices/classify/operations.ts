import { callCommand, listenEvent } from '../../../api';
import { t } from '../../../i18n';
import { errorText, type UnlistenFn } from '../../../shell';
import type { AppStore } from '../../appStore';
import { closeModal, openModal, showToast, showView } from '../../page/operations';
import { CUSTOM_SCHEME_MAX, type ClassifyMode, type ClassifyStrategy } from './state';
import type { ClassifyPlan, FileTriple } from '../../../types';
import { checkCategoryName, deletePlanCategory, moveEntry, renamePlanCategory } from '../../../classify/plan';
import { nextProgress } from '../../../classify/progress';

/** Opens the strategy dialog for the current folder; nothing without one. */
export function openStrategyDialog(store: AppStore): void {
  if (store.get().currentPath !== null) openModal(store, 'ai-strategy');
}

export function setCustomScheme(store: AppStore, text: string): void {
  store.set({ customSchemeText: text.slice(0, CUSTOM_SCHEME_MAX) });
}

/** Follows `classify-progress` while `live()` holds; a failure to subscribe is ignored. */
async function followProgress(store: AppStore, live: () => boolean): Promise<UnlistenFn | null> {
  try {
    return await listenEvent('classify-progress', (payload) => {
      if (live()) store.set((s) => ({ classifyProgress: nextProgress(s.classifyProgress, payload) }));
    });
  } catch {
    return null;
  }
}

function classify(store: AppStore, files: FileTriple[]): Promise<ClassifyPlan> {
  const { classifyStrategy: strategy, customSchemeText } = store.get();
  if (strategy === 'custom') return callCommand('ai_classify_custom', { files, schemeText: customSchemeText });
  return callCommand('ai_classify_files', { files, strategy });
}

/**
 * Lists every file below the current folder and asks for a plan by the chosen
 * strategy, following its progress. One classification runs at a time.
 */
export async function startClassification(store: AppStore): Promise<void> {
  const { currentPath: root, classifying, classifyStrategy, customSchemeText, modal } = store.get();
  if (root === null || classifying) return;
  if (classifyStrategy === 'custom' && customSchemeText.trim() === '') {
    showToast(store, t('customSchemeEmpty'));
    return;
  }
  if (modal === 'ai-strategy') closeModal(store);
  store.set({
    classifying: true,
    classifyPlan: null,
    classifyProgress: null,
    classifyError: '',
    classifyDone: false,
    taggedCategory: null,
    renamingCategory: null,
  });
  showView(store, 'ai-classify');
  let live = true;
  const unlisten = await followProgress(store, () => live);
  try {
    const files = await callCommand('list_all_files', { root });
    if (!Array.isArray(files) || files.length === 0) {
      store.set({ classifyError: t('noFilesToAnalyze') });
    } else {
      showToast(store, t('analyzingFiles', { count: files.length }));
      const plan = await classify(store, files);
      store.set({ classifyPlan: plan, categoryShown: {}, categoryCollapsed: {} });
    }
  } catch (e) {
    store.set({ classifyError: errorText(e) });
  } finally {
    live = false;
    store.set({ classifying: false, classifyProgress: null });
    unlisten?.();
  }
}

export function setClassifyMode(store: AppStore, mode: ClassifyMode): void {
  store.set({ classifyMode: mode });
}

export function chooseStrategy(store: AppStore, strategy: ClassifyStrategy): void {
  store.set({ classifyStrategy: strategy });
}

export function typeRenameText(store: AppStore, text: string): void {
  store.set({ renameText: text });
}

export function startRename(store: AppStore, key: string, label: string): void {
  store.set({ renamingCategory: key, renameText: label });
}

export function cancelRename(store: AppStore): void {
  store.set({ renamingCategory: null, renameText: '' });
}

/**
 * Gives category `from` the trimmed name `text`. An empty or unchanged name does
 * nothing; an unsafe or taken one is refused with a message.
 */
export function renameCategory(store: AppStore, from: string, text: string): void {
  cancelRename(store);
  const name = text.trim();
  const { classifyPlan: plan, classifyExecuting } = store.get();
  if (plan === null || classifyExecuting || name === from || !Object.hasOwn(plan.categories, from)) return;
  const check = checkCategoryName(name);
  if (check === 'empty') return;
  if (check === 'unsafe') {
    showToast(store, t('catRenameUnsafe'));
    return;
  }
  if (Object.hasOwn(plan.categories, name)) {
    showToast(store, t('catRenameExists'));
    return;
  }
  store.set((s) => ({
    classifyPlan: renamePlanCategory(plan, from, name),
    categoryShown: moveEntry(s.categoryShown, from, name),
    categoryCollapsed: moveEntry(s.categoryCollapsed, from, name),
  }));
  showToast(store, t('catRenamed', { name }));
}

/** Drops category `key` from the plan; its files become unclassified and stay where they are. */
export function deleteCategory(store: AppStore, key: string): void {
  const { classifyPlan: plan, classifyExecuting } = store.get();
  if (plan === null || classifyExecuting || !Object.hasOwn(plan.categories, key)) return;
  const count = plan.categories[key].length;
  const { [key]: _dropped, ...shown } = store.get().categoryShown;
  store.set({ renamingCategory: null, renameText: '', categoryShown: shown, classifyPlan: deletePlanCategory(plan, key) });
  showToast(store, t('catDeleted', { name: key, count }));
}

export function toggleCategory(store: AppStore, key: string): void {
  store.set((s) => ({ categoryCollapsed: { ...s.categoryCollapsed, [key]: !s.categoryCollapsed[key] } }));
}

export function showAllRows(store: AppStore, key: string, count: number): void {
  store.set((s) => ({ categoryShown: { ...s.categoryShown, [key]: count } }));
}

/** Back to the file list; the plan, its failure and its result are dropped. */
export function leaveClassification(store: AppStore): void {
  showView(store, 'files');
  store.set({
    classifyPlan: null,
    classifyError: '',
    classifyDone: false,
    taggedCategory: null,
    renamingCategory: null,
  });
}
