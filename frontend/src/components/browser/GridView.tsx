import { memo, useRef } from 'react';
import { parentFolder } from '../../lib/browser/dnd';
import { isShownSelected } from '../../lib/browser/selection';
import { gridColumnCount, rowWindow } from '../../lib/browser/virtual';
import { navigateTo, useAppState, useAppStore, useStoreSelector } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { GridFileIcon } from '../icons';
import { InlineRename } from './EntryName';
import { entryHandlers } from './entryHandlers';
import { useMarquee } from './useMarquee';
import { useScrollWindow } from './useScrollWindow';

/** Cell sizes of the grid by layout; they must match the stylesheet's, since rows are drawn by position. */
export interface GridMetrics {
  itemHeight: number;
  gap: number;
  padding: number;
  minCell: number;
}

export const GRID_METRICS: Record<'desktop' | 'phone' | 'tablet', GridMetrics> = {
  desktop: { itemHeight: 130, gap: 12, padding: 20, minCell: 120 },
  phone: { itemHeight: 118, gap: 8, padding: 12, minCell: 90 },
  tablet: { itemHeight: 118, gap: 12, padding: 14, minCell: 112 },
};

const GridItem = memo(function GridItem({ entry, selected, withDir }: { entry: FileEntry; selected: boolean; withDir: boolean }) {
  const store = useAppStore();
  const isMobile = useAppState((s) => s.isMobile);
  const renaming = useAppState((s) => s.inlineRenamePath === entry.path);
  const isDropTarget = useAppState((s) => s.dropTarget === entry.path);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const cls = ['zq-grid-item'];
  if (selected) cls.push('selected');
  if (isDropTarget) cls.push('zq-drop-target');
  const dir = withDir ? parentFolder(entry.path, separator) : '';
  return (
    <div className={cls.join(' ')} data-path={entry.path} title={entry.name} {...entryHandlers(store, entry, { isMobile, renaming })}>
      <GridFileIcon entry={entry} />
      {renaming ? <InlineRename /> : <span className="zq-grid-name">{entry.name}</span>}
      {withDir && (
        <span
          className="zq-grid-dir"
          title={dir}
          onClick={(e) => {
            e.stopPropagation();
            void navigateTo(store, dir);
          }}
        >
          {dir}
        </span>
      )}
    </div>
  );
});

/** The grid view: cells at least 120 px wide filling the width; only rows near the viewport are drawn. */
export function GridView({ entries }: { entries: FileEntry[] }) {
  const store = useAppStore();
  const view = useRef<HTMLDivElement>(null);
  const box = useScrollWindow(view);
  const isMobile = useAppState((s) => s.isMobile);
  const metrics = useAppState((s) => GRID_METRICS[s.isTablet ? 'tablet' : s.isPhone ? 'phone' : 'desktop']);
  const withDir = useAppState((s) => s.tagFilter !== null);
  const selection = useAppState((s) => s.selection);
  const marqueeSet = useStoreSelector(store.runtime.browser, (s) => s.marqueeSet);
  const onMouseDown = useMarquee(store, view, { enabled: !isMobile });

  const columns = gridColumnCount(box.width - 2 * metrics.padding, metrics.minCell, metrics.gap);
  const rowCount = Math.ceil(entries.length / columns);
  const pitch = metrics.itemHeight + metrics.gap;
  const rows = rowWindow(box.scrollTop - metrics.padding, box.height, pitch, rowCount, 3);
  const shown = entries.slice(rows.first * columns, rows.last * columns);
  return (
    <div ref={view} className="zq-grid" data-region="files" data-view="grid" style={{ display: 'block' }} onMouseDown={onMouseDown}>
      <div
        style={{
          display: 'grid',
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
          gridAutoRows: `${metrics.itemHeight}px`,
          gap: metrics.gap,
          paddingTop: rows.padTop,
          paddingBottom: rows.padBottom,
        }}
      >
        {shown.map((e) => (
          <GridItem key={e.path} entry={e} withDir={withDir} selected={isShownSelected(e.path, selection, marqueeSet)} />
        ))}
      </div>
    </div>
  );
}
