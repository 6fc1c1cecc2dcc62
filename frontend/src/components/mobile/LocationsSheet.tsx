import {
  chooseLocation,
  chooseVolume,
  closeMobileSheet,
  useAppState,
  useAppStore,
  useT,
  startStorageAnalysis,
  openTrash,
} from '../../lib/state';
import { NavIcon } from '../icons';
import { quickAccessLabel } from '../sidebar/LocationsSection';
import { SheetFrame } from './SheetFrame';

/** Quick-access places, volumes, the trash and the storage analysis. */
export function LocationsSheet() {
  const t = useT();
  const store = useAppStore();
  const quickAccess = useAppState((s) => s.quickAccess);
  const volumes = useAppState((s) => s.volumes);
  const current = useAppState((s) => s.currentPath);
  const row = (here: boolean) => (here ? 'zq-sheet-row active' : 'zq-sheet-row');
  const then = (act: () => void) => () => {
    closeMobileSheet(store);
    act();
  };

  return (
    <SheetFrame name="locations" title={`📍 ${t('sectionLocations')}`}>
      <div className="zq-sheet-list">
        {quickAccess.map((q) => (
          <button
            type="button"
            key={`${q.icon_type}:${q.path}`}
            className={row(current === q.path)}
            onClick={then(() => void chooseLocation(store, q))}
          >
            <NavIcon type={q.icon_type} />
            <span className="zq-sheet-row-label">{quickAccessLabel(q.label, t)}</span>
          </button>
        ))}
        {volumes.map((v) => (
          <button
            type="button"
            key={v.mount_point}
            className={row(current === v.mount_point)}
            onClick={then(() => void chooseVolume(store, v.mount_point))}
          >
            <NavIcon type="server" />
            <span className="zq-sheet-row-label">{v.name}</span>
          </button>
        ))}
        <button type="button" className="zq-sheet-row" onClick={then(() => void openTrash(store))}>
          <NavIcon type="trash" />
          <span className="zq-sheet-row-label">{t('recentDeleted')}</span>
        </button>
      </div>
      <button type="button" className="zq-btn" onClick={then(() => void startStorageAnalysis(store, store.get().storageScope))}>
        {`📊 ${t('storageAnalysis')}`}
      </button>
    </SheetFrame>
  );
}
