import type { VolumeInfo } from '../../../types';

export interface VolumeMenuState {
  x: number;
  y: number;
  mountPoint: string;
  name: string;
  removable: boolean;
}

/** Storage scope: "home", "all" or a volume's mount point. */
export type StorageScope = string;

/** The sidebar's volumes and storage figures; the scope is shared with the storage screen. */
export interface VolumesState {
  volumes: VolumeInfo[];
  volumeMenu: VolumeMenuState | null;
  homeDiskTotal: number;
  homeDiskUsed: number;
  storageScope: StorageScope;
}

export function initialVolumesState(): VolumesState {
  return { volumes: [], volumeMenu: null, homeDiskTotal: 0, homeDiskUsed: 0, storageScope: 'home' };
}

export const VOLUME_REFRESH_MS = 15_000;
