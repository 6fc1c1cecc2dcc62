/** The file browser's changes to a folder: each is listed again once it is done. */
import { callCommand } from '../../api';
import { movablePaths } from '../../browser/dnd';
import { renameRequest } from '../../browser/rename';
import { outcomeMessage } from '../../fileops/rules';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { AppStore } from '../appStore';
import { runBusy, showToast } from '../page/operations';
import { cancelInlineRename, emptyClipboard } from '../slices/files/operations';
import { clearSelection } from '../slices/files/selection';
import type { ClipboardState } from '../slices/files/state';
import { folderSeparator } from '../slices/navigation/state';
import { refreshListing } from './goToFolder';

/**
 * Commits the edited name. An empty text or the current name ends the edit without a
 * call; success ends it, lists the folder again and says so; a failure keeps the field open.
 */
export async function commitInlineRename(store: AppStore): Promise<void> {
  const { inlineRenamePath: path, inlineRenameText: text, entries, tagFilterEntries } = store.get();
  if (path === null) return;
  const entry = entries.find((e) => e.path === path) ?? tagFilterEntries?.find((e) => e.path === path);
  const newName = renameRequest(text, entry?.name);
  if (newName === null) {
    cancelInlineRename(store);
    return;
  }
  try {
    await callCommand('rename_item', { oldPath: path, newName });
  } catch (e) {
    showToast(store, t('renameFailed', { error: errorText(e) }));
    return;
  }
  if (store.get().inlineRenamePath === path) cancelInlineRename(store);
  await refreshListing(store);
  showToast(store, t('renamed'));
}

async function systemClipboardFiles(store: AppStore): Promise<string[]> {
  if (store.get().isMobile) return [];
  try {
    const list = await callCommand('clipboard_read_files');
    return Array.isArray(list) ? list.filter((p): p is string => typeof p === 'string') : [];
  } catch {
    return [];
  }
}

/** What a paste takes: the system's file list (as a copy, unless it is the page's own cut), else the page's clipboard. */
export function pasteSource(system: readonly string[], page: ClipboardState | null): ClipboardState | null {
  if (system.length > 0) {
    const own = page !== null && page.paths[0] === system[0];
    return { paths: [...system], op: own ? page.op : 'copy' };
  }
  return page && page.paths.length > 0 ? page : null;
}

/**
 * Pastes into `folder`: each source path in order is copied or moved there, one after
 * another; the back end never replaces an existing item (a copy gets a free numbered
 * name). The first failure stops the loop; what was done stays done.
 */
export async function pasteInto(store: AppStore, folder: string): Promise<void> {
  const source = pasteSource(await systemClipboardFiles(store), store.get().clipboard);
  if (source === null) return;
  const command = source.op === 'cut' ? 'move_item' : 'copy_item';
  try {
    await runBusy(store, t('busyPasting'), async () => {
      for (const src of source.paths) await callCommand(command, { src, destDir: folder });
    });
  } catch (e) {
    showToast(store, t('operationFailed', { error: errorText(e) }));
    return;
  }
  if (source.op === 'cut') emptyClipboard(store);
  await refreshListing(store);
  showToast(store, t(source.op === 'cut' ? 'moved' : 'copied'));
}

/** A drop of dragged entries onto a folder: one `move_entries` call for what may move there. */
export async function moveByDrop(store: AppStore, paths: readonly string[], target: string): Promise<void> {
  const moving = movablePaths(paths, target, folderSeparator(store.get()));
  if (moving.length === 0) return;
  let moved: unknown;
  try {
    moved = await runBusy(store, t('busyPasting'), () => callCommand('move_entries', { paths: moving, destDir: target }));
  } catch (e) {
    showToast(store, errorText(e));
    return;
  }
  const count = Array.isArray(moved) ? moved.length : 0;
  if (count === 0) return;
  clearSelection(store);
  if (store.get().currentView === 'files') await refreshListing(store);
  showToast(store, t('movedCount', { count }));
}

/**
 * Files dropped from outside: each with a native path is copied into the current folder; a failure
 * skips that file and is counted in the message.
 */
export async function copyDroppedFiles(store: AppStore, nativePaths: readonly (string | null)[]): Promise<void> {
  const folder = store.get().currentPath;
  if (folder === null || nativePaths.length === 0) return;
  let copied = 0;
  let failed = 0;
  await runBusy(store, t('busyPasting'), async () => {
    for (const src of nativePaths) {
      if (src === null) continue;
      try {
        await callCommand('copy_item', { src, destDir: folder });
        copied += 1;
      } catch {
        failed += 1;
      }
    }
  });
  await refreshListing(store);
  showToast(store, outcomeMessage(t('copiedFiles', { count: copied }), failed > 0 ? `${failed} ${t('fail')}` : null));
}
