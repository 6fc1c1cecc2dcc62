import { memo, useMemo, useRef } from 'react';
import { chainNodePath, buildTree, isNodeOpen, visibleNodes, type TreeNode } from '../../lib/browser/tree';
import { rowWindow } from '../../lib/browser/virtual';
import { navigateTo, toggleTreeNode, useAppState, useAppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { FileIcon } from '../icons';
import { InlineRename } from './EntryName';
import { entryHandlers } from './entryHandlers';
import { FileTags } from './FileTags';
import { useMarquee } from './useMarquee';
import { useScrollWindow } from './useScrollWindow';

/** Height of one tree row (padding 6 + 28 px icon box + 6). */
const TREE_ROW_HEIGHT = 40;
const TREE_PADDING = 8;

const TreeRow = memo(function TreeRow({ node, open, selected }: { node: TreeNode; open: boolean; selected: boolean }) {
  const store = useAppStore();
  const isMobile = useAppState((s) => s.isMobile);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const entry = node.entry;
  const renaming = useAppState((s) => entry !== null && s.inlineRenamePath === entry.path);
  const isDropTarget = useAppState((s) => entry !== null && s.dropTarget === entry.path);
  const hasChildren = node.children.length > 0;

  const cls = ['zq-tree-item'];
  if (selected) cls.push('selected');
  if (isDropTarget) cls.push('zq-drop-target');
  const indent = node.depth * (isMobile ? 12 : 20) + 8;

  const toggle = (
    <button
      type="button"
      className={open ? 'zq-tree-toggle open' : 'zq-tree-toggle'}
      tabIndex={-1}
      aria-hidden={!hasChildren}
      style={hasChildren ? undefined : { visibility: 'hidden' }}
      onClick={(e) => {
        e.stopPropagation();
        toggleTreeNode(store, node.key, open);
      }}
    >
      {hasChildren ? (open ? '\u25BC' : '\u25B6') : ''}
    </button>
  );

  if (entry === null) {
    const listChain = () => {
      if (hasChildren) void navigateTo(store, chainNodePath(node.key, store.get().currentPath, separator));
    };
    return (
      <div
        className={cls.join(' ')}
        data-key={node.key}
        style={{ paddingLeft: indent, height: TREE_ROW_HEIGHT }}
        onClick={listChain}
        onDoubleClick={listChain}
      >
        {toggle}
        <span className="zq-tree-name">{node.name}</span>
      </div>
    );
  }
  return (
    <div
      className={cls.join(' ')}
      data-key={node.key}
      data-path={entry.path}
      style={{ paddingLeft: indent, height: TREE_ROW_HEIGHT }}
      {...entryHandlers(store, entry, { isMobile, renaming })}
    >
      {toggle}
      <FileIcon entry={entry} />
      {renaming ? <InlineRename /> : <span className="zq-tree-name">{node.name}</span>}
      <FileTags path={entry.path} />
    </div>
  );
});

/** The tree view: the entries' paths merged into segments; rows drawn only near the viewport. */
export function TreeView({ entries }: { entries: FileEntry[] }) {
  const store = useAppStore();
  const view = useRef<HTMLDivElement>(null);
  const box = useScrollWindow(view);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const expanded = useAppState((s) => s.treeExpanded);
  const selection = useAppState((s) => s.selection);
  const isMobile = useAppState((s) => s.isMobile);
  const desktop = useAppState((s) => s.quickAccess.find((q) => q.icon_type === 'desktop')?.path ?? null);
  const onMouseDown = useMarquee(store, view, { enabled: !isMobile, drawOnly: true });

  const roots = useMemo(() => buildTree(entries, separator), [entries, separator]);
  const nodes = useMemo(
    () => visibleNodes(roots, (n) => isNodeOpen(n.key, expanded, desktop, separator)),
    [roots, expanded, desktop, separator],
  );
  const rows = rowWindow(box.scrollTop - TREE_PADDING, box.height, TREE_ROW_HEIGHT, nodes.length);
  return (
    <div ref={view} className="zq-tree" data-region="files" data-view="tree" onMouseDown={onMouseDown}>
      <div style={{ height: rows.padTop, flex: 'none' }} aria-hidden="true" />
      {nodes.slice(rows.first, rows.last).map(({ node, open }) => (
        <div key={node.key} className="zq-tree-item-wrapper">
          <TreeRow node={node} open={open} selected={selection.has(node.entry ? node.entry.path : node.key)} />
        </div>
      ))}
      <div style={{ height: rows.padBottom, flex: 'none' }} aria-hidden="true" />
    </div>
  );
}
