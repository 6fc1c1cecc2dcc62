import { callCommand } from '../../../api';
import { formatSize } from '../../../format';
import { t, type TextKey } from '../../../i18n';
import { errorText } from '../../../shell';
import type { VolumeInfo } from '../../../types';
import type { AppStore } from '../../appStore';
import { showToast } from '../../page/operations';
import type { StorageScope } from './state';

/** Replaces the volume list; a failure leaves it as it was. */
export async function refreshVolumes(store: AppStore): Promise<void> {
  try {
    const volumes = await callCommand('list_volumes');
    if (Array.isArray(volumes)) store.set({ volumes });
  } catch {
    // keep the last list
  }
}

/** The menu of `volume` at the pointer. */
export function openVolumeMenu(store: AppStore, volume: VolumeInfo, x: number, y: number): void {
  store.set({ volumeMenu: { x, y, mountPoint: volume.mount_point, name: volume.name, removable: volume.is_removable } });
}

export function closeVolumeMenu(store: AppStore): void {
  store.set({ volumeMenu: null });
}

/** The scope of the storage figures and of the next storage analysis. */
export function setStorageScope(store: AppStore, scope: StorageScope): void {
  store.set({ storageScope: scope });
}

/** Ejects a volume, reports the outcome and lists the volumes again either way. */
export async function ejectVolume(store: AppStore, mountPoint: string): Promise<void> {
  closeVolumeMenu(store);
  try {
    await callCommand('eject_volume', { mountPoint });
    showToast(store, t('volumeEjected'));
  } catch (e) {
    showToast(store, `${t('ejectFailed')}: ${errorText(e)}`);
  }
  await refreshVolumes(store);
}

const VOLUME_TYPES: Record<string, { symbol: string; label: TextKey }> = {
  fixed: { symbol: '💾', label: 'volumeFixed' },
  removable: { symbol: '🔌', label: 'volumeRemovable' },
  sdcard: { symbol: '📱', label: 'volumeSdcard' },
  internal: { symbol: '📱', label: 'volumeInternal' },
  network: { symbol: '🌐', label: 'volumeNetwork' },
  cdrom: { symbol: '💿', label: 'volumeRemovable' },
};

/** Symbol and label of a volume type; an unknown type shows 💾 and its own word. */
export function volumeTypeInfo(type: string): { symbol: string; label: string } {
  const known = Object.prototype.hasOwnProperty.call(VOLUME_TYPES, type) ? VOLUME_TYPES[type] : undefined;
  return known ? { symbol: known.symbol, label: t(known.label) } : { symbol: '💾', label: type };
}

/** Whole per cent of `used` in `total`; 0 when the total is 0. */
export function usagePercent(used: number, total: number): number {
  return total > 0 ? Math.round((used / total) * 100) : 0;
}

const isFixed = (v: VolumeInfo) => v.volume_type === 'fixed' || v.volume_type === 'internal';

export function fixedVolumes(volumes: readonly VolumeInfo[]): VolumeInfo[] {
  return volumes.filter(isFixed);
}

/** The first volume whose mount point begins the home folder (letter case ignored). */
export function homeVolume(volumes: readonly VolumeInfo[], homePath: string): VolumeInfo | undefined {
  const home = homePath.toLowerCase();
  return volumes.find((v) => home.startsWith(v.mount_point.toLowerCase()));
}

export interface StorageFigures {
  total: number;
  used: number;
}

/**
 * Total and used bytes of a storage scope. A missing volume, or a figure of 0, is
 * replaced by the home disk's figures.
 */
export function storageFigures(
  scope: StorageScope,
  volumes: readonly VolumeInfo[],
  homePath: string,
  homeDisk: StorageFigures,
): StorageFigures {
  let total = 0;
  let used = 0;
  if (scope === 'all') {
    for (const v of fixedVolumes(volumes)) {
      total += v.total;
      used += v.used;
    }
  } else {
    const v = scope === 'home' ? homeVolume(volumes, homePath) : volumes.find((x) => x.mount_point === scope);
    total = v?.total ?? 0;
    used = v?.used ?? 0;
  }
  return { total: total || homeDisk.total, used: used || homeDisk.used };
}

export interface ScopeOption {
  value: StorageScope;
  label: string;
}

function volumeOptionLabel(v: VolumeInfo, suffix: string): string {
  return `${v.label || v.name} (${v.name}) · ${suffix}`;
}

/** The storage scopes offered: home, each fixed volume, all (with two or more), other non-network volumes. */
export function scopeOptions(volumes: readonly VolumeInfo[]): ScopeOption[] {
  const fixed = fixedVolumes(volumes);
  const options: ScopeOption[] = [{ value: 'home', label: t('storageHomeDir') }];
  for (const v of fixed) options.push({ value: v.mount_point, label: volumeOptionLabel(v, formatSize(v.available)) });
  if (fixed.length > 1) options.push({ value: 'all', label: t('storageAllDrives') });
  for (const v of volumes) {
    if (isFixed(v) || v.volume_type === 'network') continue;
    options.push({ value: v.mount_point, label: volumeOptionLabel(v, t('storageRemovableOpt')) });
  }
  return options;
}
