import { LOCALE_INFO, currentLocale } from '../../lib/i18n';
import type { TextKey } from '../../lib/i18n';
import {
  changeLanguage,
  closeMobileSheet,
  openModal,
  useAppStore,
  useT,
  type AppStore,
  openAiHub,
  startDuplicateScan,
  startStorageAnalysis,
  openTrash,
} from '../../lib/state';
import { SheetFrame } from './SheetFrame';

interface MoreRow {
  id: string;
  icon: string;
  label: TextKey;
  act: (store: AppStore) => void;
}

function moreRows(): MoreRow[] {
  const rows: MoreRow[] = [
    { id: 'duplicates', icon: '🔍', label: 'scanDupFiles', act: (s) => void startDuplicateScan(s) },
    { id: 'storage', icon: '📊', label: 'storageAnalysis', act: (s) => void startStorageAnalysis(s, s.get().storageScope) },
    { id: 'organize', icon: '🗂️', label: 'aiSmartOrganize', act: (s) => openModal(s, 'ai-strategy') },
  ];
  rows.push({ id: 'ai-hub', icon: '✨', label: 'aiHubTitle', act: openAiHub });
  rows.push({ id: 'trash', icon: '🗑️', label: 'recentDeleted', act: (s) => void openTrash(s) });
  return rows;
}

/** The phone's further screens, the language grid and the settings. */
export function MoreSheet() {
  const t = useT();
  const store = useAppStore();
  const current = currentLocale();
  const then = (act: (s: AppStore) => void) => () => {
    closeMobileSheet(store);
    act(store);
  };

  return (
    <SheetFrame name="more" title={t('mobileMore')}>
      <div className="zq-sheet-list">
        {moreRows().map((row) => (
          <button type="button" key={row.id} className="zq-more-row" data-more={row.id} onClick={then(row.act)}>
            <span className="zq-more-row-icon" aria-hidden="true">
              {row.icon}
            </span>
            <span className="zq-sheet-row-label">{t(row.label)}</span>
            <span className="zq-more-row-arrow" aria-hidden="true">
              ›
            </span>
          </button>
        ))}
      </div>
      <div className="zq-sheet-caption">{t('language')}</div>
      <div className="zq-sheet-langs">
        {LOCALE_INFO.map((l) => (
          <button
            type="button"
            key={l.code}
            lang={l.code}
            className={l.code === current ? 'zq-btn primary' : 'zq-btn'}
            aria-pressed={l.code === current}
            onClick={() => changeLanguage(store, l.code)}
          >
            {`${l.flag} ${l.name}`}
          </button>
        ))}
      </div>
      <button type="button" className="zq-btn" data-more="settings" onClick={then((s) => openModal(s, 'settings'))}>
        {`⚙️ ${t('settings')}`}
      </button>
    </SheetFrame>
  );
}
