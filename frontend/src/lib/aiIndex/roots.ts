import { isPathWithin } from '../search/rootPrefix';
import type { VectorIndexStatus } from '../types';

/** The last non-empty part of a root ("/Users/x/Projects/" → "Projects"); the root itself when none. */
export function rootLabel(root: string): string {
  const parts = root.split('/').filter((part) => part !== '');
  return parts.length > 0 ? parts[parts.length - 1] : root;
}

/**
 * Whether `path` lies inside an indexed folder or holds one. Folders are compared
 * whole component by component, so "/a/fo" and "/a/foo" do not overlap.
 */
export function overlapsIndexedRoot(status: VectorIndexStatus | null, path: string): boolean {
  return (status?.indexed_roots ?? []).some((r) => isPathWithin(r.root, path) || isPathWithin(path, r.root));
}
