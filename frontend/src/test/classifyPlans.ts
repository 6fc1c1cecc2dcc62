import type { ClassifyItem, ClassifyPlan } from '../lib/types';

/** An item of category `category` in folder `dir`, with the fields a plan carries. */
export function item(name: string, category: string, over: Partial<ClassifyItem> = {}, dir = '/Users/x/Docs'): ClassifyItem {
  return {
    file_path: `${dir}/${name}`,
    file_name: name,
    category,
    category_id: '',
    tag: category,
    target_folder: `${dir}/${category}`,
    confidence: 0.8,
    reason: 'File type',
    is_protected: false,
    protection_reason: '',
    ...over,
  };
}

/** A plan of the given categories; ids, unclassified and protected files as given. */
export function plan(categories: Record<string, ClassifyItem[]>, over: Partial<ClassifyPlan> = {}): ClassifyPlan {
  const total = Object.values(categories).reduce((n, items) => n + items.length, 0);
  return { categories, category_ids: {}, unclassified: [], protected: [], total_files: total, confidence_avg: 0.8, ...over };
}

/** `count` items of one category named a0.txt, a1.txt, … */
export function items(count: number, category: string, over: Partial<ClassifyItem> = {}): ClassifyItem[] {
  return Array.from({ length: count }, (_, i) => item(`a${i}.txt`, category, over));
}
