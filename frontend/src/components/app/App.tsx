import { useMemo, useState } from 'react';
import {
  AppProvider,
  applyTagFilter,
  createAppStore,
  useAppState,
  useAppStore,
  useMobileHistory,
  useShortcuts,
  useStartup,
  useT,
  useVolumeRefresh,
  useWindowClicks,
  useWindowTitle,
  visibleEntries,
  type AppStore,
} from '../../lib/state';
import { useViewportSize } from '../../lib/useViewportSize';
import { FilesView } from '../browser/FilesView';
import { MessageLines } from '../messages/MessageLines';
import { ModalHost } from '../modals/ModalHost';
import { ClearAllTagsConfirm, NewTagDialog, Sidebar, TagDeleteConfirm, TagEditMenu, VolumeMenu } from '../sidebar';
import { StatusBar } from '../statusbar/StatusBar';
import { Toolbar } from '../toolbar/Toolbar';

/** Classes of the root element from the layout state. */
export function appClassName(s: {
  isMobile: boolean;
  isTablet: boolean;
  dragOver: boolean;
  sidebarCollapsed: boolean;
}): string {
  const classes = ['zq-app'];
  if (s.isMobile) classes.push('zq-mobile', s.isTablet ? 'zq-tablet' : 'zq-phone');
  if (s.dragOver) classes.push('zq-drag-over');
  if (s.sidebarCollapsed) classes.push('zq-sidebar-collapsed');
  return classes.join(' ');
}

function markPlatform(os: string): void {
  document.documentElement.setAttribute('data-os', os);
}

/** The listing area: error and loading lines, the tag-filter badge, the entries, the status bar. */
function MainColumn() {
  const t = useT();
  const store = useAppStore();
  const listError = useAppState((s) => s.listError);
  const listing = useAppState((s) => s.listing);
  const tagFilter = useAppState((s) => s.tagFilter);
  const currentView = useAppState((s) => s.currentView);
  const semanticResults = useAppState((s) => s.semanticResults);
  const searchResults = useAppState((s) => s.searchResults);
  const tagFilterEntries = useAppState((s) => s.tagFilterEntries);
  const entries = useAppState((s) => s.entries);
  const searchText = useAppState((s) => s.searchText);
  const sortField = useAppState((s) => s.sortField);
  const sortAscending = useAppState((s) => s.sortAscending);
  const shown = useMemo(
    () =>
      visibleEntries({
        currentView,
        semanticResults,
        searchResults,
        tagFilter,
        tagFilterEntries,
        entries,
        searchText,
        sortField,
        sortAscending,
      }),
    [currentView, semanticResults, searchResults, tagFilter, tagFilterEntries, entries, searchText, sortField, sortAscending],
  );

  return (
    <main className="zq-main">
      <Toolbar />
      {listError !== '' && (
        <div className="zq-error" role="alert">
          {listError}
        </div>
      )}
      {listing && <div className="zq-loading">{t('loading')}</div>}
      {tagFilter !== null && (
        <div className="zq-tag-badge">
          {t('tagFilter')}: {tagFilter} (
          {tagFilterEntries === null ? t('analyzing') : `${tagFilterEntries.length} ${t('files')}`})
          <button type="button" title={t('clearFilter')} aria-label={t('clearFilter')} onClick={() => void applyTagFilter(store, null)}>
            ✕
          </button>
        </div>
      )}
      <div className="zq-content" data-region="content">
        <FilesView entries={shown} />
      </div>
      <StatusBar entries={shown} />
    </main>
  );
}

function Page() {
  const store = useAppStore();
  const viewport = useViewportSize();
  const isMobile = useAppState((s) => s.isMobile);
  const drawerOpen = useAppState((s) => s.drawerOpen);
  const dragOver = useAppState((s) => s.externalDragOver);
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  useStartup(store, { markPlatform });
  useVolumeRefresh(store);
  useWindowTitle(store);
  useWindowClicks(store);
  useShortcuts(store);
  useMobileHistory(store);

  const isTablet = isMobile && viewport.width >= 700;
  const showSidebar = !isMobile || isTablet || drawerOpen;
  return (
    <div className={appClassName({ isMobile, isTablet, dragOver, sidebarCollapsed: collapsed })}>
      {showSidebar && <Sidebar />}
      {isMobile && !isTablet && drawerOpen && (
        <div className="zq-drawer-scrim" onClick={() => store.set({ drawerOpen: false })} />
      )}
      <MainColumn />
      <ModalHost />
      <NewTagDialog />
      <TagDeleteConfirm />
      <ClearAllTagsConfirm />
      <TagEditMenu />
      <VolumeMenu />
      <MessageLines />
    </div>
  );
}

/** The page root: holds the shared state, starts the page up and lays out every region. */
export function App({ store: given }: { store?: AppStore }) {
  const [store] = useState(() => given ?? createAppStore());
  return (
    <AppProvider store={store}>
      <Page />
    </AppProvider>
  );
}
