import type { TextKey } from '../i18n';
import type { FileEntry, StorageAnalysis, VolumeInfo } from '../types';

/** The folders an analysis of `scope` walks: home, every fixed or internal drive, or one mount point. */
export function scopeRoots(scope: string, volumes: readonly VolumeInfo[], homePath: string, currentPath: string | null): string[] {
  if (scope === 'home') {
    if (homePath) return [homePath];
    return currentPath ? [currentPath] : [];
  }
  if (scope === 'all') {
    return volumes.filter((v) => v.volume_type === 'fixed' || v.volume_type === 'internal').map((v) => v.mount_point);
  }
  return [scope];
}

export function scopeDepth(scope: string): number {
  return scope === 'home' ? 5 : 8;
}

const KIND_KEYS: Record<string, TextKey> = {
  image: 'catImages',
  video: 'catVideos',
  audio: 'catMusic',
  pdf: 'catPdf',
  ofd: 'catOfd',
  xps: 'catXps',
  word: 'catWord',
  spreadsheet: 'catSpreadsheet',
  presentation: 'catPresentation',
  text: 'catText',
  archive: 'catArchive',
  app: 'catApp',
  log: 'catLog',
  database: 'catData',
  other: 'catOther',
};

/** A kind's name: its text when known, else the fallback, else the kind id. */
export function kindLabel(kind: string, fallback: string | undefined, t: (key: TextKey) => string): string {
  const key = KIND_KEYS[kind];
  if (key) return t(key);
  return fallback || kind;
}

/** The bytes the selected files take, looked up among the largest files, then the kind list. */
export function estimatedSpace(
  selection: readonly string[],
  result: StorageAnalysis | null,
  kindFiles: readonly FileEntry[] | null,
): number {
  let total = 0;
  for (const path of selection) {
    const entry = result?.largest_files.find((f) => f.path === path) ?? kindFiles?.find((f) => f.path === path);
    total += entry?.size ?? 0;
  }
  return total;
}

/** Share of `size` in `total`, in percent with one decimal; 0 when nothing was analysed. */
export function sharePercent(size: number, total: number): string {
  return (total > 0 ? (size / total) * 100 : 0).toFixed(1);
}

/** Selects every path of `paths`, or, when all are selected already, removes them. */
export function toggleAll(selection: readonly string[], paths: readonly string[]): string[] {
  const all = paths.length > 0 && paths.every((p) => selection.includes(p));
  if (all) return selection.filter((p) => !paths.includes(p));
  return [...selection, ...paths.filter((p) => !selection.includes(p))];
}
