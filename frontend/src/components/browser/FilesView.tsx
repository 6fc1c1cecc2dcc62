import type { MouseEvent } from 'react';
import { formatDate, formatSize } from '../../lib/format';
import { openEntry, useAppState, useAppStore, useT } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { FileIcon, GridFileIcon } from '../icons';

export interface FilesViewProps {
  entries: FileEntry[];
}

/**
 * The current folder's entries, by name: a click selects, and opens a folder; a
 * double-click opens a file. The full browser (columns, sorting, rubber band,
 * renaming, drag and drop) replaces this listing.
 */
export function FilesView({ entries }: FilesViewProps) {
  const t = useT();
  const store = useAppStore();
  const viewMode = useAppState((s) => s.viewMode);
  const selection = useAppState((s) => s.selection);

  const onClick = (e: MouseEvent, entry: FileEntry) => {
    store.set({ selection: new Set([entry.path]) });
    if (entry.is_dir && !e.shiftKey && !e.metaKey && !e.ctrlKey) void openEntry(store, entry);
  };
  const onDoubleClick = (entry: FileEntry) => {
    if (!entry.is_dir) void openEntry(store, entry);
  };
  const cls = (base: string, entry: FileEntry) => (selection.has(entry.path) ? `${base} selected` : base);

  if (viewMode === 'grid') {
    return (
      <div className="zq-grid" data-region="files">
        {entries.map((e) => (
          <div
            key={e.path}
            className={cls('zq-grid-item', e)}
            title={e.name}
            data-path={e.path}
            onClick={(ev) => onClick(ev, e)}
            onDoubleClick={() => onDoubleClick(e)}
          >
            <span className="zq-grid-icon">
              <GridFileIcon entry={e} />
            </span>
            <span className="zq-grid-name">{e.name}</span>
          </div>
        ))}
      </div>
    );
  }
  return (
    <div className={viewMode === 'tree' ? 'zq-tree' : 'zq-list'} data-region="files">
      {viewMode === 'list' && (
        <div className="zq-list-header">
          <span>{t('colName')}</span>
          <span>{t('colSize')}</span>
          <span>{t('colModified')}</span>
        </div>
      )}
      {entries.map((e) => (
        <div
          key={e.path}
          className={cls(viewMode === 'tree' ? 'zq-tree-item' : 'zq-list-row', e)}
          data-path={e.path}
          onClick={(ev) => onClick(ev, e)}
          onDoubleClick={() => onDoubleClick(e)}
        >
          <span className="zq-name">
            <FileIcon entry={e} />
            <span className="zq-name-text">{e.name}</span>
          </span>
          {viewMode === 'list' && <span className="zq-size">{e.is_dir ? '—' : formatSize(e.size)}</span>}
          {viewMode === 'list' && <span className="zq-date">{formatDate(e.modified)}</span>}
        </div>
      ))}
    </div>
  );
}
