import {
  applyTagFilter,
  askClearAllTags,
  closeMobileSheet,
  openNewTagDialog,
  showView,
  useAppState,
  useAppStore,
  useT,
} from '../../lib/state';
import { SheetFrame } from './SheetFrame';

/** The tags as pills with their counts; a tap filters the listing by one. */
export function TagsSheet() {
  const t = useT();
  const store = useAppStore();
  const tags = useAppState((s) => s.tags);
  const tagFiles = useAppState((s) => s.tagFiles);
  const filter = useAppState((s) => s.tagFilter);

  return (
    <SheetFrame name="tags" title={`🏷️ ${t('sectionTags')}`}>
      <div className="zq-sheet-tags">
        {tags.map((tag, i) => {
          const active = filter === tag.label;
          const count = Object.hasOwn(tagFiles, tag.label) ? tagFiles[tag.label].length : null;
          return (
            <button
              type="button"
              key={`${i}:${tag.label}`}
              className={`zq-sheet-tag ${tag.color}${active ? ' active' : ''}`}
              data-tag={tag.label}
              onClick={() => {
                showView(store, 'files');
                void applyTagFilter(store, active ? null : tag.label);
                closeMobileSheet(store);
              }}
            >
              <span className={`zq-tag-dot ${tag.color}`} aria-hidden="true" />
              <span className="zq-sheet-row-label">{tag.label}</span>
              {count !== null && <span className="zq-tag-count">{count}</span>}
            </button>
          );
        })}
      </div>
      <div className="zq-sheet-actions">
        {filter !== null && (
          <button
            type="button"
            className="zq-btn"
            onClick={() => {
              void applyTagFilter(store, null);
              closeMobileSheet(store);
            }}
          >
            {`✕ ${t('clearFilter')}`}
          </button>
        )}
        <button
          type="button"
          className="zq-btn primary"
          onClick={() => {
            closeMobileSheet(store);
            openNewTagDialog(store);
          }}
        >
          {`+ ${t('newTag')}`}
        </button>
        {tags.length > 0 && (
          <button
            type="button"
            className="zq-btn danger"
            onClick={() => {
              closeMobileSheet(store);
              askClearAllTags(store);
            }}
          >
            {`🗑️ ${t('clearAllTags')}`}
          </button>
        )}
      </div>
    </SheetFrame>
  );
}
