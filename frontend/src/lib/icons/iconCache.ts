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
// Keys whose lookup failed, with the error: not asked again while the page lives, so a
// long listing of files the back end has no icon for does not ask once per row drawn.
const failures = new Map<string, unknown>();
// Lookups under way: every icon of one key waits for the same answer.
const pending = new Map<string, Promise<string>>();

/** Data URL of a cached icon, if any. */
export function cachedIcon(key: string): string | undefined {
  return cache.get(key);
}

/** True when the lookup of this key failed earlier in the page's life. */
export function iconFailed(key: string): boolean {
  return failures.has(key);
}

export function storeIcon(key: string, dataUrl: string): void {
  cache.set(key, dataUrl);
}

export function clearIconCache(): void {
  cache.clear();
  failures.clear();
  pending.clear();
}

async function lookUp(key: string, path: string, size: number): Promise<string> {
  try {
    const url = await callCommand('get_file_icon', { path, size });
    if (typeof url !== 'string' || url === '') throw 'empty icon';
    cache.set(key, url);
    return url;
  } catch (err) {
    failures.set(key, err);
    console.warn('[icon] fallback to svg:', path, err);
    throw err;
  }
}

/**
 * Fetches a path's system icon through `get_file_icon` and caches it under its key.
 * One request per key at a time; a failure is written to the console once and
 * remembered, so the key rejects at once with its first error from then on and
 * callers keep their vector icon.
 */
export function fetchFileIcon(path: string, isDir: boolean, size: number): Promise<string> {
  const key = iconKey(path, isDir, size);
  const hit = cache.get(key);
  if (hit !== undefined) return Promise.resolve(hit);
  if (failures.has(key)) return Promise.reject(failures.get(key));
  let request = pending.get(key);
  if (!request) {
    request = lookUp(key, path, size).finally(() => pending.delete(key));
    pending.set(key, request);
  }
  return request;
}
