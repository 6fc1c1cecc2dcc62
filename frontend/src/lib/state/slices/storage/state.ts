import type { FileEntry, StorageAnalysis } from '../../../types';
import { latestRequest, type LatestRequest } from '../../../latest';

/** The storage analysis view: the last analysis, the listed kind and the files chosen for deletion. */
export interface StorageState {
  storageResult: StorageAnalysis | null;
  storageKind: string | null;
  kindFiles: FileEntry[] | null;
  kindFilesLoading: boolean;
  kindFilesShowAll: boolean;
  /** Selected paths, in the order they were selected. */
  storageSelection: string[];
}

export function initialStorageState(): StorageState {
  return {
    storageResult: null,
    storageKind: null,
    kindFiles: null,
    kindFilesLoading: false,
    kindFilesShowAll: false,
    storageSelection: [],
  };
}

/** What the storage view keeps per store beside its state. */
export interface StorageRuntime {
  /** The kind listings: the latest wins. */
  readonly kindFiles: LatestRequest;
}

export function createStorageRuntime(): StorageRuntime {
  return { kindFiles: latestRequest() };
}
