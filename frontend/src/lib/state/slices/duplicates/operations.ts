import { createBatcher } from '../../../batcher';
import { t } from '../../../i18n';
import type { PayloadOf } from '../../../shell';
import type { AppStore } from '../../appStore';
import { showToast, showView } from '../../page/operations';
import { cancelTask, runStreamingFlow } from '../../../streaming';
import type { DuplicateGroup } from '../../../types';
import { defaultKeptIndex, mergeGroups, removePathFromGroups } from '../../../duplicates/keep';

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
  // Only the last progress of a batch shows: a burst of them costs one change of the state.
  let flowId = 0;
  const progress = createBatcher<PayloadOf<'duplicates-progress'>>((ps) => {
    if (store.runtime.duplicateScan.isCurrent(flowId)) store.set({ dupProgress: ps[ps.length - 1] });
  });
  await runStreamingFlow({
    latest: store.runtime.duplicateScan,
    command: 'find_duplicates',
    idArg: 'taskId',
    args: { root: currentPath },
    streams: [
      { event: 'duplicates-partial', idKey: 'task_id', items: (p) => p.groups, deliver: (g) => deliverGroups(store, g) },
      { event: 'duplicates-progress', idKey: 'task_id', onPayload: (p) => progress.push([p]) },
    ],
    onStart: (id) => {
      flowId = id;
      store.set({
        dupScanning: true,
        dupError: '',
        dupGroups: [],
        dupKeep: {},
        dupShown: {},
        dupProgress: null,
      });
      showView(store, 'duplicates');
    },
    onAnswer: (answer) => {
      if (answer.cancelled) showToast(store, t('scanCancelled'));
      else if (answer.total_groups > 0) showToast(store, t('scanCompleteFound', { count: answer.total_groups }));
      else showToast(store, t('scanCompleteNone'));
    },
    onError: (error) => store.set({ dupError: error }),
    onFinally: (_id, current) => {
      progress.flush();
      if (current) store.set({ dupScanning: false });
    },
  });
}

/** Stops the scan; the groups found so far, and those still arriving, stay. */
export function stopDuplicateScan(store: AppStore): void {
  cancelTask(store.runtime.duplicateScan.last);
}

/** A confirmed multi-file delete closes the view: its groups go before anything is trashed. */
export function dropAllDuplicates(store: AppStore): void {
  store.set({ dupGroups: [], dupKeep: {} });
  showView(store, 'files');
}

/** A trashed duplicate leaves every group; each group keeps the same kept file. */
export function dropTrashedDuplicate(store: AppStore, path: string): void {
  store.set((s) => {
    const { groups, keep } = removePathFromGroups(s.dupGroups, s.dupKeep, path);
    return { dupGroups: groups, dupKeep: keep };
  });
}

/** The copy at `index` of the group `hash` is the one kept. */
export function keepDuplicate(store: AppStore, hash: string, index: number): void {
  store.set((s) => ({ dupKeep: { ...s.dupKeep, [hash]: index } }));
}

/** The group `hash` shows all its `count` files. */
export function showWholeGroup(store: AppStore, hash: string, count: number): void {
  store.set((s) => ({ dupShown: { ...s.dupShown, [hash]: count } }));
}

export function leaveDuplicates(store: AppStore): void {
  store.set({ dupGroups: [], dupKeep: {}, dupShown: {}, dupError: '' });
  showView(store, 'files');
}

/** The scan's failure line: back to the file list; the groups found stay until the next scan. */
export function dismissScanError(store: AppStore): void {
  store.set({ dupError: '' });
  showView(store, 'files');
}
