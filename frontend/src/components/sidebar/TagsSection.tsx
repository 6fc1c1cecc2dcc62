import {
  applyTagFilter,
  askClearAllTags,
  openNewTagDialog,
  openTagEditMenu,
  toggleSection,
  useAppState,
  useAppStore,
  useT,
} from '../../lib/state';
import { SectionTitle } from './SectionTitle';

/** The tag list with counts and filter, new tag and clear-all rows. Hidden when collapsed. */
export function TagsSection() {
  const t = useT();
  const store = useAppStore();
  const tags = useAppState((s) => s.tags);
  const tagFiles = useAppState((s) => s.tagFiles);
  const filter = useAppState((s) => s.tagFilter);
  const open = useAppState((s) => s.tagsExpanded);
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  if (collapsed) return null;

  return (
    <section data-region="tags">
      <SectionTitle title={t('sectionTags')} open={open} onToggle={() => toggleSection(store, 'tags')} />
      {open && (
        <>
          {tags.map((tag, i) => {
            const count = Object.prototype.hasOwnProperty.call(tagFiles, tag.label) ? tagFiles[tag.label].length : null;
            const active = filter === tag.label;
            return (
              <button
                type="button"
                key={`${i}:${tag.label}`}
                className={`zq-nav tag ${tag.color}${active ? ' active' : ''}`}
                data-tag={tag.label}
                onClick={() => void applyTagFilter(store, active ? null : tag.label)}
                onContextMenu={(e) => {
                  e.preventDefault();
                  e.stopPropagation();
                  const box = e.currentTarget.getBoundingClientRect();
                  openTagEditMenu(store, tag.label, box.left, box.bottom + 4);
                }}
              >
                <span className="zq-nav-icon" aria-hidden="true">
                  ●
                </span>
                <span className="zq-nav-label">{tag.label}</span>
                {count !== null && <span className="zq-tag-count">{count}</span>}
              </button>
            );
          })}
          {filter !== null && (
            <button type="button" className="zq-nav tag-action" onClick={() => void applyTagFilter(store, null)}>
              {'✕ '}
              {t('clearFilter')}
            </button>
          )}
          <button type="button" className="zq-nav tag-action" onClick={() => openNewTagDialog(store)}>
            {'+ '}
            {t('newTag')}
          </button>
          {tags.length > 0 && (
            <button type="button" className="zq-nav tag-action" onClick={() => askClearAllTags(store)}>
              {'🗑️ '}
              {t('clearAllTags')}
            </button>
          )}
        </>
      )}
    </section>
  );
}
