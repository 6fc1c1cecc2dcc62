import type { DuplicateGroup } from '../../../types';
import type { EventMap } from '../../../shell';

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
