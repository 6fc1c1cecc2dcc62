import { isThumbnailEligible } from '../kinds';
import type { FileEntry } from '../types';
import { fetchFileIcon, iconKey, SYSTEM_ICON_SIZE } from './iconCache';

/** Entries looked at: more than a first screen of the grid or the list shows. */
const FIRST_SCREEN = 200;
/** Keys asked for ahead; the icon helper runs one at a time, so a few only. */
const MOST_KEYS = 4;

/**
 * Asks for the system icons of a listing's first files as the listing arrives, so that
 * they come while its rows are first drawn, not a helper run after. `entries` in the
 * order they will show. Folders (each its own key) and files shown by their thumbnail are
 * left to their rows; each key is asked for once, as the rows would, and a failure is
 * remembered alike.
 */
export function prefetchIcons(entries: readonly FileEntry[]): void {
  const keys = new Set<string>();
  for (const entry of entries.slice(0, FIRST_SCREEN)) {
    if (entry.is_dir || isThumbnailEligible(entry.name, false, entry.kind)) continue;
    const key = iconKey(entry.path, false, SYSTEM_ICON_SIZE);
    if (keys.has(key)) continue;
    if (keys.size === MOST_KEYS) break;
    keys.add(key);
    fetchFileIcon(entry.path, false, SYSTEM_ICON_SIZE).catch(() => {
      // Remembered by the cache; the rows keep their vector icon.
    });
  }
}
