import type { ClassifyItem, ClassifyPlan } from '../types';

/** Group keys of the two special groups in `categoryShown`. */
export const PROTECTED_GROUP = '__protected__';
export const UNCLASSIFIED_GROUP = '__unclassified__';

/** Rows a group renders until the user asks for more. */
export const GROUP_ROWS = 8;

export interface CategoryGroup {
  key: string;
  /** The category id that chooses label and colour; may be empty. */
  id: string;
  items: ClassifyItem[];
}

/** The result lines of a move that do not count as moved; fixed English, whatever the language. */
const NOT_MOVED_PREFIXES = ['Failed: ', 'Skipped (protected): '];

/** The plan's non-empty categories, most items first; equal counts keep the plan's order. */
export function categoryGroups(plan: ClassifyPlan): CategoryGroup[] {
  const ids = plan.category_ids ?? {};
  return Object.entries(plan.categories)
    .filter(([, items]) => items.length > 0)
    .map(([key, items]) => ({ key, id: ids[key] || items[0].category_id || '', items }))
    .sort((a, b) => b.items.length - a.items.length);
}

/** A fraction as a whole percentage, halves rounded up. */
export function percent(fraction: number): number {
  return Math.round(fraction * 100);
}

/** How many lines of a move's result report a moved file. */
export function movedCount(lines: readonly string[]): number {
  return lines.filter((line) => !NOT_MOVED_PREFIXES.some((prefix) => line.startsWith(prefix))).length;
}

function unprotected(items: readonly ClassifyItem[]): number {
  return items.filter((item) => !item.is_protected).length;
}

/** The items of all categories that a move would carry (protected ones stay). */
export function movableCount(plan: ClassifyPlan): number {
  return Object.values(plan.categories).reduce((n, items) => n + unprotected(items), 0);
}

/** The category with the most unprotected items, the first on a tie; null when none has any. */
export function mostTaggedCategory(plan: ClassifyPlan): string | null {
  let best: string | null = null;
  let bestCount = 0;
  for (const [key, items] of Object.entries(plan.categories)) {
    const count = unprotected(items);
    if (count > bestCount) {
      best = key;
      bestCount = count;
    }
  }
  return best;
}

export type NameCheck = 'ok' | 'empty' | 'unsafe';

/**
 * A new category name also names a folder beside the files: it may not be empty,
 * hold a path separator or climb out with "..".
 */
export function checkCategoryName(name: string): NameCheck {
  if (name === '') return 'empty';
  if (name.includes('/') || name.includes('\\') || name.includes('..') || name === '.') return 'unsafe';
  return 'ok';
}

/** `folder` with its last component replaced by `name`. */
export function replaceLastFolder(folder: string, name: string): string {
  const cut = Math.max(folder.lastIndexOf('/'), folder.lastIndexOf('\\'));
  return cut < 0 ? name : `${folder.slice(0, cut)}/${name}`;
}

function renamedItem(item: ClassifyItem, name: string): ClassifyItem {
  return {
    ...item,
    category: name,
    tag: name,
    category_id: '',
    target_folder: item.target_folder === '' ? '' : replaceLastFolder(item.target_folder, name),
  };
}

/** The plan with category `from` named `to`, in the same place; `to` gets no id. */
export function renamePlanCategory(plan: ClassifyPlan, from: string, to: string): ClassifyPlan {
  const categories = Object.fromEntries(
    Object.entries(plan.categories).map(([key, items]) => (key === from ? [to, items.map((item) => renamedItem(item, to))] : [key, items])),
  );
  const { [from]: _dropped, ...ids } = plan.category_ids ?? {};
  return { ...plan, categories, category_ids: ids };
}

/** The plan without category `key`; its items join the end of the unclassified list. */
export function deletePlanCategory(plan: ClassifyPlan, key: string): ClassifyPlan {
  const { [key]: items = [], ...categories } = plan.categories;
  const { [key]: _dropped, ...ids } = plan.category_ids ?? {};
  return { ...plan, categories, category_ids: ids, unclassified: [...plan.unclassified, ...items] };
}

/** `record` with the entry of `from` moved to `to`, when there is one. */
export function moveEntry<V>(record: Record<string, V>, from: string, to: string): Record<string, V> {
  if (!Object.hasOwn(record, from)) return record;
  const { [from]: value, ...rest } = record;
  return { ...rest, [to]: value };
}
