import type { TrashEntry } from '../../../types';

export interface MultiDeleteConfirmState {
  paths: string[];
  count: number;
  /** Bytes the delete would free; 0 when not known. */
  space: number;
}

export interface SingleDeleteConfirmState {
  path: string;
  name: string;
  source: 'duplicate' | 'storage';
}

/** The file operations: the trash's listing and the two delete confirmations outside the modal switch. */
export interface FileOpsState {
  trashEntries: TrashEntry[];
  multiDeleteConfirm: MultiDeleteConfirmState | null;
  singleDeleteConfirm: SingleDeleteConfirmState | null;
  batchTagListOpen: boolean;
}

export function initialFileOpsState(): FileOpsState {
  return { trashEntries: [], multiDeleteConfirm: null, singleDeleteConfirm: null, batchTagListOpen: false };
}

/** What the file operations keep per store beside their state. */
export interface FileOpsRuntime {
  /** Encrypted exports seen to end: one that ends before its command's answer keeps its final message. */
  encZipEnds: number;
}

export function createFileOpsRuntime(): FileOpsRuntime {
  return { encZipEnds: 0 };
}
