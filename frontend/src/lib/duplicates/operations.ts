import { callCommand } from '../api';
import { errorText } from '../shell';
import { t } from '../i18n';
import type { AppStore } from '../state/appState';
import { showToast } from '../state/slices/dialogs';
import { refreshListing } from '../state/slices/navigation';
import { cancelTask, createRequestCounter, runStreamingFlow, type RequestCounter } from '../streaming';
import type { DuplicateGroup } from '../types';
import { defaultKeptIndex, mergeGroups, planCleanAll, removePathFromGroups, type CleanPlan } from './keep';

const counters = new WeakMap<AppStore, RequestCounter>();

function counterOf(store: AppStore): RequestCounter {
  let c = counters.get(store);
  if (!c) counters.set(store, (c = createRequestCounter()));
  return c;
}

function deliverGroups(store: AppStore, arrived: DuplicateGroup[]): void {
  store.set((s) => {
    const keep = { ...s.dupKeep };
    for (const g of arrived) if (!(g.hash in keep)) keep[g.hash] = defaultKeptIndex(g);
    return { dupGroups: mergeGroups(s.dupGroups, arrived), dupKeep: keep };
  });
}

/** Scans the current folder for duplicates; refused while a scan runs. */
export async function startDuplicateScan(store: AppStore): Promise<void> {
  const { currentPath, dupScanning } = store.get();
  if (!currentPath || dupScanning) return;
  await runStreamingFlow({
    counter: counterOf(store),
    command: 'find_duplicates',
    idArg: 'taskId',
    args: { root: currentPath },
    streams: [
      { event: 'duplicates-partial', idKey: 'task_id', items: (p) => p.groups, deliver: (g) => deliverGroups(store, g) },
      { event: 'duplicates-progress', idKey: 'task_id', onPayload: (p) => store.set({ dupProgress: p }) },
    ],
    onStart: () =>
      store.set({ dupScanning: true, dupError: '', dupGroups: [], dupKeep: {}, dupShown: {}, dupProgress: null, currentView: 'duplicates' }),
    onAnswer: (answer) => {
      if (answer.cancelled) showToast(store, t('scanCancelled'));
      else if (answer.total_groups > 0) showToast(store, t('scanCompleteFound', { count: answer.total_groups }));
      else showToast(store, t('scanCompleteNone'));
    },
    onError: (error) => store.set({ dupError: error }),
    onFinally: (_id, current) => {
      if (current) store.set({ dupScanning: false });
    },
  });
}

/** Stops the scan; the groups found so far, and those still arriving, stay. */
export function stopDuplicateScan(store: AppStore): void {
  cancelTask(counterOf(store).current);
}

/** The files to trash for "Clean All Duplicates", with the messages for skipped groups; null when none. */
export function cleanAllPlan(store: AppStore): CleanPlan | null {
  const plan = planCleanAll(store.get().dupGroups, store.get().dupKeep);
  if (plan.paths.length === 0) {
    showToast(store, plan.skipped > 0 ? t('dupAllGroupsSkipped') : t('noFilesToDelete'));
    return null;
  }
  if (plan.skipped > 0) showToast(store, t('dupGroupsSkipped', { n: plan.skipped }));
  return plan;
}

/** Trashes the unkept files: the view closes first, then the listing is refreshed. */
export async function trashDuplicates(store: AppStore, paths: string[]): Promise<void> {
  store.set({ dupGroups: [], dupKeep: {}, currentView: 'files' });
  try {
    const result = await callCommand('move_to_trash_batch', { paths });
    showToast(store, result.failed.length > 0 ? t('deleteFailedCount', { n: result.failed.length }) : t('deletedCount', { count: result.moved }));
  } catch (e) {
    showToast(store, t('opFailed'));
  }
  await refreshListing(store);
}

/** Trashes one duplicate; on success it leaves every group and the kept files stay the same. */
export async function trashOneDuplicate(store: AppStore, path: string, name: string): Promise<void> {
  try {
    await callCommand('move_to_trash', { path });
  } catch (e) {
    showToast(store, t('deleteFailed', { error: errorText(e) }));
    return;
  }
  store.set((s) => {
    const { groups, keep } = removePathFromGroups(s.dupGroups, s.dupKeep, path);
    return { dupGroups: groups, dupKeep: keep };
  });
  showToast(store, t('deletedName', { name }));
}

export function leaveDuplicates(store: AppStore): void {
  store.set({ currentView: 'files', dupGroups: [], dupKeep: {}, dupShown: {}, dupError: '' });
}
