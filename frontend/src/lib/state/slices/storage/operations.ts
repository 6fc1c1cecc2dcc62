import { callCommand } from '../../../api';
import { errorText } from '../../../shell';
import { t } from '../../../i18n';
import type { AppStore } from '../../appStore';
import { runBusy, showToast, showView } from '../../page/operations';
import { cancelStreamingFlow, runStreamingFlow } from '../../../streaming';
import type { FileEntry } from '../../../types';
import { scopeDepth, scopeRoots, toggleAll } from '../../../storage/scope';

function rootsOf(store: AppStore, scope: string): string[] {
  const s = store.get();
  return scopeRoots(scope, s.volumes, s.homePath, s.currentPath);
}

/** Analyses the scope and opens the view; a failure keeps the previous analysis. */
export async function startStorageAnalysis(store: AppStore, scope = store.get().storageScope): Promise<void> {
  if (store.get().currentPath === null) return;
  try {
    const result = await runBusy(store, t('busyStorage'), () =>
      callCommand('analyze_storage', { roots: rootsOf(store, scope), maxDepth: scopeDepth(scope) }),
    );
    closeKindFiles(store);
    store.set({ storageResult: result });
    showView(store, 'storage-analysis');
  } catch (e) {
    showToast(store, t('analysisFailed', { error: errorText(e) }));
  }
}

/** Streams the files of one kind, largest first; refused while a listing runs. */
export async function openKindFiles(store: AppStore, kind: string): Promise<void> {
  if (store.get().kindFilesLoading) return;
  const scope = store.get().storageScope;
  const append = (items: FileEntry[]) =>
    store.set((s) => ({ kindFiles: [...(s.kindFiles ?? []), ...items].sort((a, b) => b.size - a.size) }));
  await runStreamingFlow({
    latest: store.runtime.kindFiles,
    command: 'list_files_by_kind',
    idArg: 'taskId',
    args: { roots: rootsOf(store, scope), kinds: [kind], maxDepth: scopeDepth(scope) },
    streams: [{ event: 'kind-files-partial', idKey: 'task_id', items: (p) => p.entries, deliver: append }],
    onStart: () => store.set({ storageKind: kind, kindFilesLoading: true, kindFilesShowAll: false, storageSelection: [], kindFiles: [] }),
    onError: (error) => {
      showToast(store, t('analysisFailed', { error }));
      store.set({ storageKind: null, kindFiles: null });
    },
    onFinally: (_id, current) => {
      if (current) store.set({ kindFilesLoading: false });
    },
  });
}

/** Closes the kind list; a listing still running is cancelled and its late entries dropped. */
export function closeKindFiles(store: AppStore): void {
  if (store.get().kindFilesLoading) cancelStreamingFlow(store.runtime.kindFiles);
  store.set({ storageKind: null, kindFiles: null, kindFilesShowAll: false, kindFilesLoading: false, storageSelection: [] });
}

export function clearStorageSelection(store: AppStore): void {
  store.set({ storageSelection: [] });
}

export function toggleStorageSelection(store: AppStore, path: string): void {
  store.set((s) => ({
    storageSelection: s.storageSelection.includes(path) ? s.storageSelection.filter((p) => p !== path) : [...s.storageSelection, path],
  }));
}

/** "Select all" over `paths`: all of them join the selection, or, when all are in it, they leave it. */
export function toggleAllStorageSelection(store: AppStore, paths: readonly string[]): void {
  store.set((s) => ({ storageSelection: toggleAll(s.storageSelection, paths) }));
}

/** The kind list shows every file, not only its first rows. */
export function showAllKindFiles(store: AppStore): void {
  store.set({ kindFilesShowAll: true });
}

/**
 * Trashed paths leave the kind list, and the largest files when asked; they leave the
 * selection too. The figures stay as analysed.
 */
export function dropTrashedStoragePaths(store: AppStore, paths: readonly string[], fromLargest: boolean): void {
  const gone = new Set(paths);
  store.set((s) => ({
    kindFiles: s.kindFiles && s.kindFiles.filter((f) => !gone.has(f.path)),
    storageResult:
      fromLargest && s.storageResult
        ? { ...s.storageResult, largest_files: s.storageResult.largest_files.filter((f) => !gone.has(f.path)) }
        : s.storageResult,
    storageSelection: s.storageSelection.filter((p) => !gone.has(p)),
  }));
}

export function leaveStorage(store: AppStore): void {
  closeKindFiles(store);
  store.set({ storageResult: null });
  showView(store, 'files');
}
