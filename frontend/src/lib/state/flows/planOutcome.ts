/** A reviewed classification plan carried out: tags added and the tag list refreshed, or files moved and the folder listed again. */
import { callCommand } from '../../api';
import { movedCount } from '../../classify/plan';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { ClassifyPlan } from '../../types';
import type { AppStore } from '../appStore';
import { beginExecution, dropPlan, endExecution, failExecution, markTagged } from '../slices/classify/execution';
import { openModal, showToast, showView } from '../page/operations';
import { refreshListing } from './goToFolder';
import { applyTagFilter, refreshTags } from '../slices/tags/operations';

/** Confirms the plan: a move asks first, tags are added at once. */
export function confirmPlan(store: AppStore): void {
  const { classifyPlan, classifyExecuting, classifyMode } = store.get();
  if (classifyPlan === null || classifyExecuting) return;
  if (classifyMode === 'move') openModal(store, 'classify-move-confirm');
  else void executePlan(store);
}

async function tagByPlan(store: AppStore, plan: ClassifyPlan): Promise<void> {
  const lines = await callCommand('ai_tag_files', { plan });
  await refreshTags(store);
  markTagged(store, plan);
  showToast(store, t('tagsAddedToast', { count: Array.isArray(lines) ? lines.length : 0 }));
}

async function moveByPlan(store: AppStore, plan: ClassifyPlan): Promise<void> {
  const lines = await callCommand('ai_execute_classify', { plan });
  const moved = movedCount(Array.isArray(lines) ? lines : []);
  await refreshTags(store);
  dropPlan(store);
  await refreshListing(store);
  showView(store, 'files');
  showToast(store, t('aiOrganizeDone', { count: moved }));
}

/**
 * Applies the reviewed plan as tags or by moving the files. A failure keeps the
 * plan on screen and is shown on the message line.
 */
export async function executePlan(store: AppStore): Promise<void> {
  const { classifyPlan: plan, classifyMode: mode, classifyExecuting } = store.get();
  if (plan === null || classifyExecuting) return;
  beginExecution(store);
  try {
    if (mode === 'tag') await tagByPlan(store, plan);
    else await moveByPlan(store, plan);
  } catch (e) {
    const error = errorText(e);
    failExecution(store, error);
    showToast(store, t(mode === 'tag' ? 'classifyTagFailed' : 'classifyMoveFailed', { error }));
  } finally {
    endExecution(store);
  }
}

/** Starts editing a category's name with the label it shows. */
/** Back to the file list filtered by the tag that got the most files. */
export async function viewTaggedFiles(store: AppStore): Promise<void> {
  const tag = store.get().taggedCategory;
  showView(store, 'files');
  dropPlan(store);
  if (tag !== null) await applyTagFilter(store, tag);
}
