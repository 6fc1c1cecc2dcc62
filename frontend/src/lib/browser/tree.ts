import type { FileEntry } from '../types';

/** One segment of the tree; an entry node when a visible entry ends at it. */
export interface TreeNode {
  key: string;
  name: string;
  depth: number;
  entry: FileEntry | null;
  children: TreeNode[];
}

/**
 * Merges the entries' paths, split by the separator (empty pieces dropped), into a tree
 * of segments in first-seen order. Keys join the segments from the top with the
 * separator, without a leading one.
 */
export function buildTree(entries: readonly FileEntry[], separator: string): TreeNode[] {
  const roots: TreeNode[] = [];
  const byKey = new Map<string, TreeNode>();
  for (const entry of entries) {
    const pieces = entry.path.split(separator).filter((p) => p !== '');
    let level = roots;
    let key = '';
    pieces.forEach((piece, depth) => {
      key = depth === 0 ? piece : key + separator + piece;
      let node = byKey.get(key);
      if (!node) {
        node = { key, name: piece, depth, entry: null, children: [] };
        byKey.set(key, node);
        level.push(node);
      }
      if (depth === pieces.length - 1) node.entry = entry;
      level = node.children;
    });
  }
  return roots;
}

/** Open when expanded, or when the node lies on the path of the Desktop folder. */
export function isNodeOpen(key: string, expanded: ReadonlySet<string>, desktopPath: string | null, separator: string): boolean {
  if (expanded.has(key)) return true;
  if (!desktopPath) return false;
  const desktop = desktopPath.split(separator).filter((p) => p !== '');
  const pieces = key.split(separator);
  if (pieces.length > desktop.length) return false;
  return desktop.slice(0, pieces.length).join(separator) === key;
}

/** The toggle: an open node's key leaves the expanded set, a closed one's joins it. */
export function toggleNode(expanded: ReadonlySet<string>, key: string, open: boolean): Set<string> {
  const next = new Set(expanded);
  if (open) next.delete(key);
  else next.add(key);
  return next;
}

/** The folder a chain node stands for: its key, rooted like the current folder. */
export function chainNodePath(key: string, currentPath: string | null, separator: string): string {
  return currentPath !== null && currentPath.startsWith(separator) ? separator + key : key;
}

/** The nodes to draw, depth first, skipping the children of closed nodes. */
export function visibleNodes(roots: readonly TreeNode[], open: (node: TreeNode) => boolean): { node: TreeNode; open: boolean }[] {
  const out: { node: TreeNode; open: boolean }[] = [];
  const walk = (nodes: readonly TreeNode[]) => {
    for (const node of nodes) {
      const isOpen = node.children.length > 0 && open(node);
      out.push({ node, open: isOpen });
      if (isOpen) walk(node.children);
    }
  };
  walk(roots);
  return out;
}
