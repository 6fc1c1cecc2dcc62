import { memo, useLayoutEffect, useRef, useState, type CSSProperties, type MouseEvent, type RefObject } from 'react';
import { headerTitle, listColumns, shownWidths, startWidth, widestDateSamples, type ResizableColumn } from '../../lib/browser/columns';
import { parentFolder } from '../../lib/browser/dnd';
import { isShownSelected } from '../../lib/browser/selection';
import { rowWindow } from '../../lib/browser/virtual';
import { formatDate, formatSize, NO_DATE } from '../../lib/format';
import { getUiLanguage } from '../../lib/language';
import type { TextKey } from '../../lib/i18n';
import {
  navigateTo,
  useAppState,
  useAppStore,
  useStoreSelector,
  useT,
  type SortField,
  startInlineRename,
  resizeColumn,
  sortByColumn,
} from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { FileIcon } from '../icons';
import { ContentMatchLine } from '../search/ContentMatchLine';
import { InlineRename } from './EntryName';
import { entryHandlers } from './entryHandlers';
import { FileTags } from './FileTags';
import { useMarquee } from './useMarquee';
import { useScrollWindow } from './useScrollWindow';

/** Height of one list row (padding 9 + 28 px icon box + 9 + 1 px border). */
export const LIST_ROW_HEIGHT = 47;
const HEADER_HEIGHT = 35;

/** `least`: the width the column is shown at when its own is smaller; a drag starts there. */
function ResizeHandle({ column, least = 0 }: { column: ResizableColumn; least?: number }) {
  const store = useAppStore();
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const x0 = e.clientX;
    const w0 = Math.max(startWidth(store.get().columnWidths, column), least);
    const onMove = (ev: globalThis.MouseEvent) => resizeColumn(store, column, w0, x0, ev.clientX);
    const onUp = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };
  return <span className="zq-col-resize" data-col={column} onMouseDown={onMouseDown} />;
}

function SortHeader({ column, label, className, least }: { column: SortField; label: TextKey; className?: string; least?: number }) {
  const t = useT();
  const store = useAppStore();
  const field = useAppState((s) => s.sortField);
  const ascending = useAppState((s) => s.sortAscending);
  return (
    <span
      className={className ? `zq-sortable ${className}` : 'zq-sortable'}
      data-sort={column}
      onClick={(e) => {
        // A press on the resize handle ends in a click on the header: it does not sort.
        if ((e.target as Element).closest('.zq-col-resize')) return;
        sortByColumn(store, column);
      }}
    >
      {headerTitle(t(label), column, field, ascending)}
      {column !== 'name' && <ResizeHandle column={column === 'size' ? 'size' : 'date'} least={least} />}
    </span>
  );
}

/** The date cell: rows are memoised, so it follows the language change itself. */
function DateCell({ seconds }: { seconds: number }) {
  useAppState((s) => s.localeVersion);
  return <span className="zq-date">{formatDate(seconds)}</span>;
}

const ListRow = memo(function ListRow({ entry, selected, withDir }: { entry: FileEntry; selected: boolean; withDir: boolean }) {
  const store = useAppStore();
  const isMobile = useAppState((s) => s.isMobile);
  const renaming = useAppState((s) => s.inlineRenamePath === entry.path);
  const isDropTarget = useAppState((s) => s.dropTarget === entry.path);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const cls = ['zq-list-row'];
  if (selected) cls.push('selected');
  if (isDropTarget) cls.push('zq-drop-target');
  const dir = withDir ? parentFolder(entry.path, separator) : '';
  return (
    <div
      className={cls.join(' ')}
      data-path={entry.path}
      style={{ height: LIST_ROW_HEIGHT }}
      {...entryHandlers(store, entry, { isMobile, renaming })}
    >
      <span className="zq-name">
        <FileIcon entry={entry} />
        {renaming ? (
          <InlineRename />
        ) : (
          <span
            className="zq-name-text"
            title={entry.name}
            onDoubleClick={(e) => {
              if (isMobile) return;
              // The name starts renaming instead of opening the file.
              e.stopPropagation();
              startInlineRename(store, entry);
            }}
          >
            {entry.name}
          </span>
        )}
        <FileTags path={entry.path} />
        <ContentMatchLine path={entry.path} />
      </span>
      {withDir && (
        <span
          className="zq-dir-col"
          title={dir}
          onClick={(e) => {
            e.stopPropagation();
            void navigateTo(store, dir);
          }}
        >
          {dir}
        </span>
      )}
      <span className="zq-size">{entry.is_dir ? NO_DATE : formatSize(entry.size)}</span>
      <DateCell seconds={entry.modified} />
    </div>
  );
});

/**
 * The width of the widest date of the interface language as the list's own font draws it
 * (0 until measured): a hidden date cell in `list` is measured after each language change.
 */
function useFittedDateWidth(list: RefObject<HTMLDivElement | null>): number {
  const localeVersion = useAppState((s) => s.localeVersion);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const probe = document.createElement('span');
    probe.className = 'zq-date';
    probe.style.cssText = 'position:absolute;visibility:hidden;overflow:visible;width:auto';
    el.appendChild(probe);
    let widest = 0;
    for (const text of widestDateSamples(getUiLanguage())) {
      probe.textContent = text;
      widest = Math.max(widest, probe.getBoundingClientRect().width);
    }
    probe.remove();
    // One pixel more than the rounded width: subpixel layout never cuts the last letter.
    setWidth(widest > 0 ? Math.ceil(widest) + 1 : 0);
  }, [list, localeVersion]);
  return width;
}

/** The list view: sortable, resizable columns and rows drawn only near the viewport. */
export function ListView({ entries }: { entries: FileEntry[] }) {
  const store = useAppStore();
  const view = useRef<HTMLDivElement>(null);
  const box = useScrollWindow(view);
  const isMobile = useAppState((s) => s.isMobile);
  const withDir = useAppState((s) => s.tagFilter !== null);
  const widths = useAppState((s) => s.columnWidths);
  const selection = useAppState((s) => s.selection);
  const t = useT();
  const marqueeSet = useStoreSelector(store.runtime.browser, (s) => s.marqueeSet);
  const onMouseDown = useMarquee(store, view, { enabled: !isMobile });
  const fittedDate = useFittedDateWidth(view);

  const rows = rowWindow(box.scrollTop - HEADER_HEIGHT, box.height, LIST_ROW_HEIGHT, entries.length);
  const cls = withDir ? 'zq-list zq-has-dir-col' : 'zq-list';
  // The touch layout sets its columns in the stylesheet; its date column takes the fitted width when wider.
  const style: Record<string, string> = isMobile
    ? { '--zq-date-fit': `${fittedDate}px` }
    : { '--zq-list-cols': listColumns(shownWidths(widths, fittedDate), withDir) };
  return (
    <div ref={view} className={cls} data-region="files" data-view="list" style={style as CSSProperties} onMouseDown={onMouseDown}>
      <div className="zq-list-header">
        <SortHeader column="name" label="colName" />
        {withDir && (
          <span className="zq-h-dir">
            {t('colDir')}
            <ResizeHandle column="dir" />
          </span>
        )}
        <SortHeader column="size" label="colSize" />
        <SortHeader column="modified" label="colModified" className="zq-h-date" least={fittedDate} />
      </div>
      <div style={{ height: rows.padTop }} aria-hidden="true" />
      {entries.slice(rows.first, rows.last).map((e) => (
        <ListRow key={e.path} entry={e} withDir={withDir} selected={isShownSelected(e.path, selection, marqueeSet)} />
      ))}
      <div style={{ height: rows.padBottom }} aria-hidden="true" />
    </div>
  );
}
