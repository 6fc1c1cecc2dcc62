import { activationKeys } from '../../lib/activationKeys';
import { formatSize } from '../../lib/format';
import {
  closeDrawer,
  setStorageScope,
  storageFigures,
  usagePercent,
  useAppState,
  useAppStore,
  useT,
  startStorageAnalysis,
} from '../../lib/state';
import { ScopeDropdown } from './ScopeDropdown';

/** Usage of the chosen storage scope; hidden while the sidebar is collapsed. */
export function StorageWidget() {
  const t = useT();
  const store = useAppStore();
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  const scope = useAppState((s) => s.storageScope);
  const volumes = useAppState((s) => s.volumes);
  const homePath = useAppState((s) => s.homePath);
  const homeTotal = useAppState((s) => s.homeDiskTotal);
  const homeUsed = useAppState((s) => s.homeDiskUsed);
  if (collapsed) return null;

  const figures = storageFigures(scope, volumes, homePath, { total: homeTotal, used: homeUsed });
  const percent = usagePercent(figures.used, figures.total);
  const startAnalysis = () => {
    if (store.get().currentPath === null) return;
    closeDrawer(store);
    void startStorageAnalysis(store);
  };
  return (
    <div className="zq-storage" data-region="storage" title={t('storageAnalysis')}>
      <div className="zq-storage-head">
        <span className="zq-storage-title">{t('localStorage')}</span>
        <ScopeDropdown value={scope} volumes={volumes} onChange={(next) => setStorageScope(store, next)} />
      </div>
      <div style={{ cursor: 'pointer' }} role="button" tabIndex={0} onClick={startAnalysis} {...activationKeys(startAnalysis)}>
        <div className="zq-bar">
          <div className="zq-bar-fill" style={{ width: `${percent}%` }} />
        </div>
        <div className="zq-storage-text">{t('storageUsedOf', { used: formatSize(figures.used), total: formatSize(figures.total) })}</div>
      </div>
    </div>
  );
}
