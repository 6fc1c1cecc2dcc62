import { NavIcon } from '../icons';
import { chooseLocation, closeDrawer, toggleSection, useAppState, useAppStore, useT, openTrash } from '../../lib/state';
import type { TextKey } from '../../lib/i18n';
import { dropTargetHandlers } from '../browser/dropTarget';
import { SectionTitle } from './SectionTitle';

const LABEL_KEYS: Record<string, TextKey> = {
  Home: 'locHome',
  Desktop: 'locDesktop',
  Documents: 'locDocuments',
  Downloads: 'locDownloads',
  Pictures: 'locPictures',
  Music: 'locMusic',
  Movies: 'locMovies',
  Videos: 'locVideos',
  'Internal Storage': 'volumeInternal',
};

/** A quick-access label in the current language; unknown labels are shown as they are. */
export function quickAccessLabel(label: string, translate: (key: TextKey) => string): string {
  return Object.prototype.hasOwnProperty.call(LABEL_KEYS, label) ? translate(LABEL_KEYS[label]) : label;
}

/** Quick-access folders of the platform, then "Recently Deleted". */
export function LocationsSection() {
  const t = useT();
  const store = useAppStore();
  const quickAccess = useAppState((s) => s.quickAccess);
  const active = useAppState((s) => s.activeLocation);
  const open = useAppState((s) => s.locationsExpanded);
  const dropTarget = useAppState((s) => s.dropTarget);

  return (
    <section data-region="locations">
      <SectionTitle title={t('sectionLocations')} open={open} onToggle={() => toggleSection(store, 'locations')} />
      {open && (
        <>
          {quickAccess.map((q) => {
            const label = quickAccessLabel(q.label, t);
            return (
              <button
                type="button"
                key={`${q.icon_type}:${q.path}`}
                className={`zq-nav${q.path === active ? ' active' : ''}${q.path === dropTarget ? ' zq-drop-target' : ''}`}
                title={label}
                onClick={() => void chooseLocation(store, q)}
                {...dropTargetHandlers(store, q.path)}
              >
                <span className={`zq-nav-icon ${q.icon_type}`}>
                  <NavIcon type={q.icon_type} />
                </span>
                <span className="zq-nav-label">{label}</span>
              </button>
            );
          })}
          <button
            type="button"
            className="zq-nav"
            title={t('recentDeleted')}
            onClick={() => {
              closeDrawer(store);
              void openTrash(store);
            }}
          >
            <span className="zq-nav-icon trash">
              <NavIcon type="trash" />
            </span>
            <span className="zq-nav-label">{t('recentDeleted')}</span>
          </button>
        </>
      )}
    </section>
  );
}
