import type { FileEntry, StorageAnalysis } from '../../../types';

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
