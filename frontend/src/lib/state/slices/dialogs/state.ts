import type { FileEntry, HashResult } from '../../../types';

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
 * The one dialog of the modal switch with the entry it acts on, and the busy and
 * message lines. What a dialog's user types stays in the dialog.
 */
export interface DialogsState {
  modal: ModalKey | null;
  modalTarget: FileEntry | null;
  hashResult: HashResult | null;
  toastMessage: string;
  busyMessage: string;
}

export function initialDialogsState(): DialogsState {
  return { modal: null, modalTarget: null, hashResult: null, toastMessage: '', busyMessage: '' };
}

export const TOAST_MS = 3000;

/** What the message line keeps per store beside its state. */
export interface DialogsRuntime {
  /** Clears the message line; a newer message restarts it. */
  toastTimer: ReturnType<typeof setTimeout> | null;
}

export function createDialogsRuntime(): DialogsRuntime {
  return { toastTimer: null };
}
