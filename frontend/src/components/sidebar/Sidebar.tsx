import { Logo } from '../app/Logo';
import { IndexStatusWidget } from '../ai';
import { toggleSidebar, useAppState, useAppStore, useT } from '../../lib/state';
import { LanguagePicker } from './LanguagePicker';
import { LocationsSection } from './LocationsSection';
import { StorageWidget } from './StorageWidget';
import { TagsSection } from './TagsSection';
import { VolumesSection } from './VolumesSection';

/**
 * The left column: brand, locations, volumes, tags, storage widget, index status,
 * language picker, and the collapse handle outside the mobile layout.
 */
export function Sidebar() {
  const t = useT();
  const store = useAppStore();
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  const isMobile = useAppState((s) => s.isMobile);
  const isPhone = useAppState((s) => s.isPhone);

  return (
    <>
      <aside className={isPhone ? 'zq-sidebar zq-sidebar-drawer' : 'zq-sidebar'} aria-label={t('sidebar')}>
        <div className="zq-brand">
          <div className="zq-logo-mark">
            <Logo title={t('appName')} />
          </div>
          {!collapsed && (
            <div className="zq-brand-text">
              <span className="zq-brand-name">{t('appName')}</span>
              <span className="zq-brand-tag">{t('welcomeDesc')}</span>
            </div>
          )}
        </div>
        {/* The places scroll on their own, so the widgets below stay in view. */}
        <div data-region="places">
          <LocationsSection />
          <VolumesSection />
          <TagsSection />
        </div>
        <StorageWidget />
        <IndexStatusWidget />
        <LanguagePicker />
      </aside>
      {!isMobile && (
        <button
          type="button"
          className="zq-sidebar-toggle"
          onClick={() => toggleSidebar(store)}
          title={t('sidebar')}
          aria-label={t('sidebar')}
          aria-expanded={!collapsed}
        >
          {collapsed ? '›' : '‹'}
        </button>
      )}
    </>
  );
}
