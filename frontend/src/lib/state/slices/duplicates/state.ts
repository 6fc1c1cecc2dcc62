import type { DuplicateGroup } from '../../../types';
import type { EventMap } from '../../../shell';
import { latestRequest, type LatestRequest } from '../../../latest';

/** The duplicates view: the groups found, the kept file of each, and the scan's state. */
export interface DuplicatesState {
  dupGroups: DuplicateGroup[];
  /** Position of the kept file per group hash; -1 keeps none. */
  dupKeep: Record<string, number>;
  /** Rendered files per group hash; 10 when absent. */
  dupShown: Record<string, number>;
  dupScanning: boolean;
  dupError: string;
  dupProgress: EventMap['duplicates-progress'] | null;
}

export function initialDuplicatesState(): DuplicatesState {
  return { dupGroups: [], dupKeep: {}, dupShown: {}, dupScanning: false, dupError: '', dupProgress: null };
}

/** What the duplicates view keeps per store beside its state. */
export interface DuplicatesRuntime {
  /** The duplicate scans: the latest wins. */
  readonly duplicateScan: LatestRequest;
}

export function createDuplicatesRuntime(): DuplicatesRuntime {
  return { duplicateScan: latestRequest() };
}
