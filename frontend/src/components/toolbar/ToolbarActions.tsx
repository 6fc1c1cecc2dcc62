import { openModal, startDuplicateScan, toggleSelectMode, useAppState, useAppStore, useT } from '../../lib/state';
import { Svg } from '../icons/Svg';
import { ViewToggle } from './ViewToggle';

/** The toolbar's actions: find duplicates, new folder, the touch layout's select mode and the view toggle. */
export function ToolbarActions() {
  const t = useT();
  const store = useAppStore();
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const isMobile = useAppState((s) => s.isMobile);
  const selectMode = useAppState((s) => s.selectMode);
  return (
    <div className="zq-actions">
      <button type="button" className="zq-btn" data-action="dedup" title={t('scanDupFiles')} onClick={() => void startDuplicateScan(store)}>
        <Svg size={16} strokeWidth={1.8}>
          <rect x="8" y="8" width="12" height="12" rx="2" />
          <path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" />
        </Svg>
        <span className="zq-btn-label">{t('dedup')}</span>
      </button>
      <button
        type="button"
        className="zq-btn"
        data-action="new-folder"
        title={isMac ? '\u2318\u21e7N' : 'Ctrl+Shift+N'}
        onClick={() => openModal(store, 'new-folder')}
      >
        <Svg size={16} strokeWidth={2}>
          <path d="M12 5v14M5 12h14" />
        </Svg>
        <span className="zq-btn-label">{t('createNew')}</span>
      </button>
      {isMobile && (
        <button
          type="button"
          className={selectMode ? 'zq-btn primary zq-select-toggle on' : 'zq-btn zq-select-toggle'}
          data-action="select-mode"
          title={t('selectModeHint')}
          aria-pressed={selectMode}
          onClick={() => toggleSelectMode(store)}
        >
          {selectMode ? t('selectModeDone') : t('selectMode')}
        </button>
      )}
      <div className="zq-toolbar-sep" />
      <ViewToggle />
    </div>
  );
}
