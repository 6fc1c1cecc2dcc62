import { callCommand } from '../../../api';
import { prefetchIcons } from '../../../icons/prefetchIcons';
import { errorText } from '../../../shell';
import type { FileEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { pushHistory, stepHistory } from '../../history';

/** Whether a listing is still the latest one asked for. */
export type ListingCheck = () => boolean;

/**
 * A listing starts: the listing line shows and the last error goes. When another one
 * starts before this one answers, the newer one wins; the check tells which.
 */
export function beginListing(store: AppStore): ListingCheck {
  const ticket = store.runtime.listing.take();
  store.set({ listing: true, listError: '' });
  return () => store.runtime.listing.isCurrent(ticket);
}

/**
 * Lists `path` and, while the listing is still the latest, makes it current (with a
 * history entry when asked). A failure leaves the previous folder, entries and history
 * in place and shows the error text. Resolves true when the folder was listed. `asked`:
 * the listing of `path` already asked for.
 */
export async function listFolder(
  store: AppStore,
  path: string,
  withHistory: boolean,
  current: ListingCheck,
  asked?: Promise<unknown>,
): Promise<boolean> {
  try {
    const answer = await (asked ?? callCommand('list_directory', { path }));
    if (!current()) return false;
    const entries: FileEntry[] = Array.isArray(answer) ? answer : [];
    // The listing comes folders first and by name, as the view's default order shows it.
    const { sortField, sortAscending } = store.get();
    if (sortField === 'name' && sortAscending) prefetchIcons(entries);
    store.set((s) => ({
      entries,
      currentPath: path,
      listing: false,
      ...(withHistory ? pushHistory(s, path) : {}),
    }));
    return true;
  } catch (e) {
    if (!current()) return false;
    store.set({ listError: errorText(e), listing: false });
    return false;
  }
}

/** Moves one step back (-1) or forward (1) in the history; the folder to list there, or null at either end. */
export function stepInHistory(store: AppStore, direction: -1 | 1): string | null {
  const to = stepHistory(store.get(), direction);
  if (!to) return null;
  store.set({ historyIndex: to.historyIndex });
  return to.path;
}

/** The place chosen last among the sidebar's places and volumes, for its highlight. */
export function markLocation(store: AppStore, path: string): void {
  store.set({ activeLocation: path });
}
