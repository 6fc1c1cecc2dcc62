import { callCommand } from '../api';
import { baseName } from '../format';
import { extensionOf } from '../kinds';

/** Pixel size at which system icons are always requested. */
export const SYSTEM_ICON_SIZE = 48;

/**
 * Cache key of a path's icon: every folder its own ("dir:<path>@<size>"), files by
 * extension ("<ext>.<size>"), files without a dot in their name together ("file@<size>").
 */
export function iconKey(path: string, isDir: boolean, size: number): string {
  if (isDir) return `dir:${path}@${size}`;
  const name = baseName(path);
  if (name.includes('.')) return `${extensionOf(name)}.${size}`;
  return `file@${size}`;
}

const cache = new Map<string, string>();

/** Data URL of a cached icon, if any. */
export function cachedIcon(key: string): string | undefined {
  return cache.get(key);
}

export function storeIcon(key: string, dataUrl: string): void {
  cache.set(key, dataUrl);
}

export function clearIconCache(): void {
  cache.clear();
}

/**
 * Fetches a path's system icon through `get_file_icon` and caches it under its key.
 * Rejects with the command's error; callers keep their vector icon then.
 */
export async function fetchFileIcon(path: string, isDir: boolean, size: number): Promise<string> {
  const key = iconKey(path, isDir, size);
  const hit = cache.get(key);
  if (hit !== undefined) return hit;
  const url = await callCommand('get_file_icon', { path, size });
  if (typeof url !== 'string' || url === '') throw 'empty icon';
  cache.set(key, url);
  return url;
}
