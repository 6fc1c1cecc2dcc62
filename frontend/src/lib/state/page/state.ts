import type { FileEntry, HashResult } from '../../types';

/** The screens of the main column, in the order of the view switch's keys. */
export type ViewKey = 'files' | 'search' | 'duplicates' | 'ai-classify' | 'storage-analysis';

export type ModalKey =
  | 'onboarding'
  | 'mobile-intro'
  | 'update-available'
  | 'settings'
  | 'new-folder'
  | 'delete-confirm'
  | 'zip-decrypt'
  | 'enc-zip'
  | 'hash'
  | 'trash'
  | 'preview'
  | 'ai-search-model-download'
  | 'ai-search-index-build'
  | 'index-log'
  | 'ai-strategy'
  | 'classify-move-confirm';

/**
 * What the page shows around and above every screen: which screen the main column
 * shows, the one dialog of the modal switch with the entry it acts on, and the busy
 * and message lines. No screen owns it; every screen uses it. What a dialog's user
 * types stays in the dialog.
 */
export interface PageState {
  currentView: ViewKey;
  modal: ModalKey | null;
  modalTarget: FileEntry | null;
  hashResult: HashResult | null;
  toastMessage: string;
  busyMessage: string;
}

export function initialPageState(): PageState {
  return { currentView: 'files', modal: null, modalTarget: null, hashResult: null, toastMessage: '', busyMessage: '' };
}

export const TOAST_MS = 3000;

/** What the message line keeps per store beside its state. */
export interface PageRuntime {
  /** Clears the message line; a newer message restarts it. */
  toastTimer: ReturnType<typeof setTimeout> | null;
}

export function createPageRuntime(): PageRuntime {
  return { toastTimer: null };
}
