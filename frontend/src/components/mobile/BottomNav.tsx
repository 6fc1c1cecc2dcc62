import { openMobileSheet, useAppState, useAppStore, useT, openTrash } from '../../lib/state';
import { NavIcon } from '../icons';

/** The phone's bottom navigation: locations, tags, trash and more. */
export function BottomNav() {
  const t = useT();
  const store = useAppStore();
  const sheet = useAppState((s) => s.mobileSheet);
  const view = useAppState((s) => s.currentView);
  const filtered = useAppState((s) => s.tagFilter !== null);

  const tabs = [
    {
      id: 'locations',
      icon: 'home',
      label: t('tabLocations'),
      active: sheet === 'locations' || (view === 'files' && !filtered),
      act: () => openMobileSheet(store, 'locations'),
    },
    { id: 'tags', icon: 'documents', label: t('tabTags'), active: filtered, act: () => openMobileSheet(store, 'tags') },
    { id: 'trash', icon: 'trash', label: t('tabTrash'), active: false, act: () => void openTrash(store) },
    { id: 'more', icon: 'star', label: t('mobileMore'), active: false, act: () => openMobileSheet(store, 'more') },
  ];
  return (
    <nav className="zq-bottom-nav" data-region="bottom-nav">
      {tabs.map((tab) => (
        <button
          type="button"
          key={tab.id}
          className={tab.active ? 'zq-bottom-tab active' : 'zq-bottom-tab'}
          data-tab={tab.id}
          aria-current={tab.active ? 'page' : undefined}
          onClick={tab.act}
        >
          <span className="zq-bottom-tab-icon">
            <NavIcon type={tab.icon} size={20} />
          </span>
          <span className="zq-bottom-tab-label">{tab.label}</span>
        </button>
      ))}
    </nav>
  );
}
