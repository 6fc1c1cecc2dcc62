/** The file browser's operations on the shared state: the name being edited, the clipboard, the preview. */
import { callCommand } from '../../../api';
import { t } from '../../../i18n';
import type { FileEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { closeModal, openModal, showToast } from '../../page/operations';
import type { ClipboardState } from './state';

export function startInlineRename(store: AppStore, entry: FileEntry): void {
  store.set({ inlineRenamePath: entry.path, inlineRenameText: entry.name });
}

export function typeInlineRename(store: AppStore, text: string): void {
  store.set({ inlineRenameText: text });
}

export function cancelInlineRename(store: AppStore): void {
  store.set({ inlineRenamePath: null, inlineRenameText: '' });
}

/** After a paste of a cut: the moved files are no longer on the page's clipboard. */
export function emptyClipboard(store: AppStore): void {
  store.set({ clipboard: null });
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

export function closePreview(store: AppStore): void {
  if (store.get().modal === 'preview') closeModal(store);
  closePreviewData(store);
}
