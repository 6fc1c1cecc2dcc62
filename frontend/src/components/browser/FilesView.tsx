import type { ViewMode } from '../toolbar/Toolbar';
import { SKELETON_TEXTS as T } from '../app/placeholderTexts';

export interface FilesViewProps {
  viewMode: ViewMode;
}

/** Region of the file views; the listing itself comes with the file browser. */
export function FilesView({ viewMode }: FilesViewProps) {
  if (viewMode === 'list') {
    return (
      <div className="zq-list" data-region="files">
        <div className="zq-list-header">
          <span className="zq-sortable">{T.colName}</span>
          <span>{T.colSize}</span>
          <span>{T.colModified}</span>
        </div>
      </div>
    );
  }
  if (viewMode === 'tree') return <div className="zq-tree" data-region="files" />;
  return <div className="zq-grid" data-region="files" />;
}
