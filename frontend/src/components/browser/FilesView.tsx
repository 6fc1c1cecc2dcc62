import { useStoreSelector, useAppState, useAppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { GridView } from './GridView';
import { ListView } from './ListView';
import { TreeView } from './TreeView';

export interface FilesViewProps {
  entries: FileEntry[];
}

/** The view of `viewMode` over the visible entries (an empty folder draws an empty view). */
export function FilesView({ entries }: FilesViewProps) {
  const viewMode = useAppState((s) => s.viewMode);
  if (viewMode === 'list') return <ListView entries={entries} />;
  if (viewMode === 'tree') return <TreeView entries={entries} />;
  return <GridView entries={entries} />;
}

/** The rubber band of the list and grid, and the drawn rectangle of the tree. */
export function SelectionRects() {
  const browser = useAppStore().runtime.browser;
  const marquee = useStoreSelector(browser, (s) => s.marqueeRect);
  const drag = useStoreSelector(browser, (s) => s.dragSelectRect);
  return (
    <>
      {marquee && <div className="zq-marquee" style={{ ...marquee }} />}
      {drag && <div className="zq-drag-select-rect" style={{ ...drag }} />}
    </>
  );
}
