import type { DuplicateGroup } from '../types';

/** Position of the kept file in a group's files; -1 keeps none. */
export type KeptIndex = number;

/** The oldest file of the group (an unknown time, 0, counts as oldest); the first on a tie. */
export function defaultKeptIndex(group: DuplicateGroup): KeptIndex {
  let best = 0;
  group.files.forEach((file, i) => {
    if (file.modified < group.files[best].modified) best = i;
  });
  return best;
}

/**
 * The kept position once the file at `removed` is gone: a removal before the kept
 * file moves it back by one; removing the kept file itself leaves none kept.
 */
export function keptIndexAfterRemoval(kept: KeptIndex, removed: number): KeptIndex {
  if (kept < 0 || removed < 0) return kept;
  if (removed === kept) return -1;
  return removed < kept ? kept - 1 : kept;
}

export interface GroupsAfterRemoval {
  groups: DuplicateGroup[];
  keep: Record<string, KeptIndex>;
}

/** Drops a deleted path from every group; groups left with fewer than two files go. */
export function removePathFromGroups(groups: DuplicateGroup[], keep: Record<string, KeptIndex>, path: string): GroupsAfterRemoval {
  const nextKeep: Record<string, KeptIndex> = { ...keep };
  const nextGroups: DuplicateGroup[] = [];
  for (const group of groups) {
    const removed = group.files.findIndex((f) => f.path === path);
    if (removed < 0) {
      nextGroups.push(group);
      continue;
    }
    const files = group.files.filter((_, i) => i !== removed);
    if (files.length < 2) {
      delete nextKeep[group.hash];
      continue;
    }
    if (group.hash in nextKeep) nextKeep[group.hash] = keptIndexAfterRemoval(nextKeep[group.hash], removed);
    nextGroups.push({ ...group, files });
  }
  return { groups: nextGroups, keep: nextKeep };
}

export interface CleanPlan {
  paths: string[];
  space: number;
  skipped: number;
}

/** Every file but the kept one of each group; groups keeping none are skipped whole. */
export function planCleanAll(groups: DuplicateGroup[], keep: Record<string, KeptIndex>): CleanPlan {
  const plan: CleanPlan = { paths: [], space: 0, skipped: 0 };
  for (const group of groups) {
    const kept = keep[group.hash] ?? 0;
    if (kept < 0) {
      plan.skipped += 1;
      continue;
    }
    group.files.forEach((file, i) => {
      if (i === kept) return;
      plan.paths.push(file.path);
      plan.space += group.size;
    });
  }
  return plan;
}

/**
 * Adds groups to a list that is largest first and keeps it so; arrival order breaks ties.
 * The same list as sorting all anew, in one pass over the list.
 */
export function mergeGroups(current: DuplicateGroup[], arrived: DuplicateGroup[]): DuplicateGroup[] {
  const incoming = [...arrived].sort((a, b) => b.size - a.size);
  const merged: DuplicateGroup[] = [];
  let i = 0;
  for (const group of incoming) {
    while (i < current.length && current[i].size >= group.size) merged.push(current[i++]);
    merged.push(group);
  }
  while (i < current.length) merged.push(current[i++]);
  return merged;
}
