/** The file browser's operations on the shared state: rename, clipboard, paste, drops, preview. */
import { callCommand } from '../../../api';
import { t } from '../../../i18n';
import { errorText } from '../../../shell';
import type { FileEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { closeModal, openModal, runBusy, showToast } from '../dialogs/operations';
import type { ClipboardState } from './state';
import { openEntry, refreshListing } from '../navigation/operations';
import { clearSelection } from './selection';
import { movablePaths } from '../../../browser/dnd';
import { renameRequest } from '../../../browser/rename';
import { outcomeMessage } from '../../../fileops/rules';

const separatorOf = (store: AppStore) => store.get().platform?.separator || '/';

export function startInlineRename(store: AppStore, entry: FileEntry): void {
  store.set({ inlineRenamePath: entry.path, inlineRenameText: entry.name });
}

export function cancelInlineRename(store: AppStore): void {
  store.set({ inlineRenamePath: null, inlineRenameText: '' });
}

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

/** Copy or cut: the page's clipboard, and outside the mobile layout the system's (failures ignored). */
export async function putOnClipboard(store: AppStore, paths: readonly string[], op: ClipboardState['op']): Promise<void> {
  if (paths.length === 0) return;
  store.set({ clipboard: { paths: [...paths], op } });
  if (!store.get().isMobile) {
    await callCommand('clipboard_write_files', { paths: [...paths] }).catch(() => {});
  }
  showToast(store, t(op === 'copy' ? 'copiedToClipboard' : 'cutToClipboard'));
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
  if (source.op === 'cut') store.set({ clipboard: null });
  await refreshListing(store);
  showToast(store, t(source.op === 'cut' ? 'moved' : 'copied'));
}

/** A drop of dragged entries onto a folder: one `move_entries` call for what may move there. */
export async function moveByDrop(store: AppStore, paths: readonly string[], target: string): Promise<void> {
  const moving = movablePaths(paths, target, separatorOf(store));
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

/** Kinds whose preview is the file's text. */
const TEXT_PREVIEW_KINDS = new Set(['text', 'code', 'document']);
const MEDIA_KINDS = new Set(['image', 'video', 'audio']);

export type PreviewKind = 'image' | 'video' | 'audio' | 'text' | 'pdf' | 'none';

export function previewKind(kind: string): PreviewKind {
  if (MEDIA_KINDS.has(kind)) return kind as PreviewKind;
  if (TEXT_PREVIEW_KINDS.has(kind)) return 'text';
  if (kind === 'pdf') return 'pdf';
  return 'none';
}

/** Opens the preview dialog; a text kind reads the file (none on failure). */
export async function openPreview(store: AppStore, entry: FileEntry): Promise<void> {
  const preview = store.runtime.browser;
  const kind = previewKind(entry.kind);
  const ticket = store.runtime.preview.take();
  preview.set({ previewEntry: entry, previewText: null, previewLoading: kind !== 'pdf' && kind !== 'none' });
  openModal(store, 'preview', entry);
  if (kind !== 'text') return;
  let text: string | null = null;
  try {
    const answer = await callCommand('read_text_file', { path: entry.path });
    text = typeof answer === 'string' ? answer : null;
  } catch {
    text = null;
  }
  if (!store.runtime.preview.isCurrent(ticket)) return;
  preview.set({ previewText: text, previewLoading: false });
}

/** A media element reported loaded or failed. */
export function previewMediaSettled(store: AppStore): void {
  store.runtime.browser.set({ previewLoading: false });
}

/** Forgets the previewed entry and its text; a read still under way is dropped. */
export function closePreviewData(store: AppStore): void {
  store.runtime.preview.drop();
  store.runtime.browser.set({ previewEntry: null, previewText: null, previewLoading: false });
}

/** "Open with the system application": the file opens there (a failure is ignored) and the preview closes. */
export function openPreviewedInSystem(store: AppStore, entry: FileEntry): void {
  void openEntry(store, entry);
  closePreview(store);
}

export function closePreview(store: AppStore): void {
  if (store.get().modal === 'preview') closeModal(store);
  closePreviewData(store);
}
