import type { FileEntry } from '../types';
import type { SortField } from './slices/files/state';
import type { ViewKey } from './page/state';

export interface VisibleEntriesInput {
  currentView: ViewKey;
  semanticResults: FileEntry[] | null;
  searchResults: FileEntry[] | null;
  tagFilter: string | null;
  tagFilterEntries: FileEntry[] | null;
  entries: FileEntry[];
  searchText: string;
  sortField: SortField;
  sortAscending: boolean;
}

const collator = new Intl.Collator();

function compare(a: FileEntry, b: FileEntry, field: SortField): number {
  if (field === 'size') return a.size - b.size;
  if (field === 'modified') return a.modified - b.modified;
  return collator.compare(a.name.toLowerCase(), b.name.toLowerCase());
}

/** The entries the file views and the status bar show: source, name filter, order. */
export function visibleEntries(s: VisibleEntriesInput): FileEntry[] {
  let source: FileEntry[];
  let semantic = false;
  if (s.currentView === 'search') {
    if (s.semanticResults) {
      source = s.semanticResults;
      semantic = true;
    } else source = s.searchResults ?? [];
  } else if (s.tagFilter !== null) {
    source = s.tagFilterEntries ?? [];
  } else {
    source = s.entries;
  }

  // The name search drops every "*" from its pattern; the filter does too, or "*.pdf" would hide its own results.
  const needle = s.searchText.replaceAll('*', '').toLowerCase();
  const filtered = semantic || needle === '' ? source : source.filter((e) => e.name.toLowerCase().includes(needle));

  const direction = s.sortAscending ? 1 : -1;
  const order = (a: FileEntry, b: FileEntry): number => {
    if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return direction * compare(a, b, s.sortField);
  };
  // A folder's listing mostly comes in the default order already: one pass tells, where a
  // sort of 100,000 entries takes several times as long. Array.prototype.sort is stable, so
  // either way equal entries keep their order.
  return inOrder(filtered, order) ? [...filtered] : [...filtered].sort(order);
}

function inOrder(entries: readonly FileEntry[], order: (a: FileEntry, b: FileEntry) => number): boolean {
  for (let i = 1; i < entries.length; i++) if (order(entries[i - 1], entries[i]) > 0) return false;
  return true;
}
