import { NavIcon } from '../icons';
import { Logo } from '../app/Logo';
import { SKELETON_TEXTS as T } from '../app/placeholderTexts';
import type { QuickAccessEntry } from '../../lib/types';

export interface SidebarProps {
  collapsed: boolean;
  onToggleCollapsed(): void;
  quickAccess: QuickAccessEntry[];
}

/**
 * The sidebar's sections in their order: brand, locations, volumes, tags, storage
 * widget, index status, language picker. Only the brand and the list of places are
 * filled in here; the other sections are regions for their own screens.
 */
export function Sidebar({ collapsed, onToggleCollapsed, quickAccess }: SidebarProps) {
  return (
    <>
      <aside className="zq-sidebar" aria-label={T.sidebar}>
        <div className="zq-brand">
          <div className="zq-logo-mark">
            <Logo title={T.appName} />
          </div>
          {!collapsed && (
            <div className="zq-brand-text">
              <span className="zq-brand-name">{T.appName}</span>
              <span className="zq-brand-tag">{T.welcomeDesc}</span>
            </div>
          )}
        </div>

        <section data-region="locations">
          <div className="zq-section-title">{T.sectionLocations}</div>
          {quickAccess.map((q) => (
            <div key={q.path} className="zq-nav" title={q.path}>
              <span className={`zq-nav-icon ${q.icon_type}`}>
                <NavIcon type={q.icon_type} />
              </span>
              <span className="zq-nav-label">{q.label}</span>
            </div>
          ))}
        </section>
        <section data-region="volumes" className="zq-volumes" />
        <section data-region="tags" />

        <div className="zq-storage" data-region="storage">
          <div className="zq-storage-head">
            <span className="zq-storage-title">{T.localStorage}</span>
          </div>
        </div>
        <div className="zq-index-status" data-region="index-status" />
        <div className="zq-lang-picker" data-region="language" />
      </aside>
      <button
        type="button"
        className="zq-sidebar-toggle"
        onClick={onToggleCollapsed}
        aria-label={T.sidebar}
        aria-expanded={!collapsed}
      >
        {collapsed ? '›' : '‹'}
      </button>
    </>
  );
}
