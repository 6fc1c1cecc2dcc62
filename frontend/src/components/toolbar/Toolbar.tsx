import { SearchGroup } from '../search/SearchGroup';
import { AiHub } from '../ai';
import { useEffect, useRef } from 'react';
import { BatchBar } from '../fileops/BatchBar';
import { Svg } from '../icons/Svg';
import { dropTargetHandlers } from '../browser/dropTarget';
import {
  canGoBack,
  canGoForward,
  crumbPath,
  crumbSegments,
  goBack,
  goForward,
  goToCrumb,
  goUp,
  openModal,
  toggleSelectMode,
  useAppState,
  useAppStore,
  useT,
  type ViewMode,
  startDuplicateScan,
} from '../../lib/state';

export type { ViewMode };

const VIEW_ICONS: Record<ViewMode, JSX.Element> = {
  grid: (
    <>
      <rect x="4" y="4" width="7" height="7" rx="1.5" />
      <rect x="13" y="4" width="7" height="7" rx="1.5" />
      <rect x="4" y="13" width="7" height="7" rx="1.5" />
      <rect x="13" y="13" width="7" height="7" rx="1.5" />
    </>
  ),
  list: <path d="M8 6h12M8 12h12M8 18h12M4 6h.01M4 12h.01M4 18h.01" />,
  tree: <path d="M5 4v14a2 2 0 0 0 2 2h3M5 10h5M14 8h6M14 14h6M14 20h6" />,
};

/**
 * Back, forward and up, the breadcrumb of the current folder, and the fixed part
 * (search group, AI button, actions) whose screens fill their regions.
 */
export function Toolbar() {
  const t = useT();
  const store = useAppStore();
  const path = useAppState((s) => s.currentPath);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const back = useAppState(canGoBack);
  const forward = useAppState(canGoForward);
  const viewMode = useAppState((s) => s.viewMode);
  const isMobile = useAppState((s) => s.isMobile);
  const isPhone = useAppState((s) => s.isPhone);
  const selectMode = useAppState((s) => s.selectMode);
  const dropTarget = useAppState((s) => s.dropTarget);
  const crumbs = useRef<HTMLDivElement>(null);

  // The breadcrumb always shows its right end, the current folder, also when the toolbar squeezes it.
  useEffect(() => {
    const el = crumbs.current;
    if (!el) return;
    const showEnd = () => {
      el.scrollLeft = el.scrollWidth;
    };
    showEnd();
    if (typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(showEnd);
    watch.observe(el);
    return () => watch.disconnect();
  }, [path]);

  const modes: [ViewMode, string][] = [
    ['list', t('viewList')],
    ['grid', t('viewGrid')],
    ['tree', t('viewTree')],
  ];
  const rooted = path !== null && (path.startsWith('/') || path.startsWith('\\'));
  return (
    <div className="zq-toolbar">
      {isPhone && (
        <button
          type="button"
          className="zq-btn-icon"
          data-action="drawer"
          title={t('sidebar')}
          aria-label={t('sidebar')}
          onClick={() => store.set({ drawerOpen: true })}
        >
          <Svg size={16} strokeWidth={2}>
            <path d="M4 6h16M4 12h16M4 18h16" />
          </Svg>
        </button>
      )}
      <div className="zq-nav-btns zq-nav-seg">
        <button
          type="button"
          className="zq-btn-icon"
          data-nav="back"
          disabled={!back}
          title={isMac ? '⌘[' : 'Alt+←'}
          aria-label={isMac ? '⌘[' : 'Alt+←'}
          onClick={() => void goBack(store)}
        >
          <Svg size={16} strokeWidth={2}>
            <path d="m15 18-6-6 6-6" />
          </Svg>
        </button>
        <button
          type="button"
          className="zq-btn-icon"
          data-nav="forward"
          disabled={!forward}
          title={isMac ? '⌘]' : 'Alt+→'}
          aria-label={isMac ? '⌘]' : 'Alt+→'}
          onClick={() => void goForward(store)}
        >
          <Svg size={16} strokeWidth={2}>
            <path d="m9 18 6-6-6-6" />
          </Svg>
        </button>
        <button
          type="button"
          className="zq-btn-icon"
          data-nav="up"
          title={t('goUp')}
          aria-label={t('goUp')}
          onClick={() => void goUp(store)}
        >
          <Svg size={16} strokeWidth={2}>
            <path d="M12 19V5M6 11l6-6 6 6" />
          </Svg>
        </button>
      </div>
      <div className="zq-toolbar-sep" />
      <nav className="zq-breadcrumb">
        <div className="zq-breadcrumb-inner" ref={crumbs}>
          {rooted && <span className="zq-sep">{separator}</span>}
          {path !== null &&
            crumbSegments(path).map((piece, i) => {
              const folder = crumbPath(path, i, separator);
              return (
                <span key={i} style={{ display: 'contents' }}>
                  {i > 0 && <span className="zq-sep">{separator}</span>}
                  <button
                    type="button"
                    className={dropTarget === folder ? 'zq-crumb zq-drop-target' : 'zq-crumb'}
                    data-crumb={i}
                    onClick={() => void goToCrumb(store, i)}
                    {...dropTargetHandlers(store, folder)}
                  >
                    {piece}
                  </button>
                </span>
              );
            })}
        </div>
      </nav>
      <div className="zq-toolbar-fixed">
        <div className="zq-search-group" data-region="search">
          <SearchGroup />
        </div>
        <div data-region="ai-button">
          <AiHub />
        </div>
        <div className="zq-toolbar-sep" />
        <div className="zq-actions">
          <button
            type="button"
            className="zq-btn"
            data-action="dedup"
            title={t('scanDupFiles')}
            onClick={() => void startDuplicateScan(store)}
          >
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
          <div className="zq-view-toggle" role="group">
            {modes.map(([mode, label]) => (
              <button
                key={mode}
                type="button"
                className={mode === viewMode ? 'active' : undefined}
                title={label}
                aria-label={label}
                aria-pressed={mode === viewMode}
                onClick={() => store.set({ viewMode: mode })}
              >
                <Svg size={16} strokeWidth={1.8}>
                  {VIEW_ICONS[mode]}
                </Svg>
              </button>
            ))}
          </div>
        </div>
      </div>
      <BatchBar />
    </div>
  );
}
