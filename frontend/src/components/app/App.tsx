import { useState, type ReactNode } from 'react';
import {
  AppProvider,
  createAppStore,
  useAppState,
  useAppStore,
  useMobileHistory,
  useShortcuts,
  useStartup,
  useVolumeRefresh,
  useWindowClicks,
  useLayoutFlags,
  useUpdateCheck,
  useWindowTitle,
  type AppState,
  type AppStore,
} from '../../lib/state';
import { useViewportSize } from '../../lib/useViewportSize';
import { browserShortcuts, BrowserOverlays } from '../browser';
import { MultiDeleteConfirm, SingleDeleteConfirm, useEncZipProgress } from '../fileops';
import { MessageLines } from '../messages/MessageLines';
import { ModalHost } from '../modals/ModalHost';
import { ErrorBoundary } from '../common/ErrorBoundary';
import { MainColumn } from './MainColumn';
import { BottomNav, MobileSheets } from '../mobile';
import { ClearAllTagsConfirm, NewTagDialog, Sidebar, TagDeleteConfirm, TagEditMenu, VolumeMenu } from '../sidebar';

/** Classes of the root element from the layout state. */
export function appClassName(s: { isMobile: boolean; isTablet: boolean; dragOver: boolean; sidebarCollapsed: boolean }): string {
  const classes = ['zq-app'];
  if (s.isMobile) classes.push('zq-mobile', s.isTablet ? 'zq-tablet' : 'zq-phone');
  if (s.dragOver) classes.push('zq-drag-over');
  if (s.sidebarCollapsed) classes.push('zq-sidebar-collapsed');
  return classes.join(' ');
}

function markPlatform(os: string): void {
  document.documentElement.setAttribute('data-os', os);
}

/** A dialog or menu over the page: a failure shows over the page, and its Close shuts the part (`closes`). */
function Guarded({ part, closes, children }: { part: string; closes: Partial<AppState>; children: ReactNode }) {
  const store = useAppStore();
  return (
    <ErrorBoundary part={part} floating onClose={() => store.set(closes)}>
      {children}
    </ErrorBoundary>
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
  useShortcuts(store, browserShortcuts(store));
  useMobileHistory(store);
  useEncZipProgress(store);
  useLayoutFlags(store, viewport.width);
  useUpdateCheck(store);

  const isTablet = useAppState((s) => s.isTablet);
  const isPhone = useAppState((s) => s.isPhone);
  const showSidebar = !isPhone || drawerOpen;
  return (
    <div className={appClassName({ isMobile, isTablet, dragOver, sidebarCollapsed: collapsed })}>
      {showSidebar && (
        <ErrorBoundary part="sidebar">
          <Sidebar />
        </ErrorBoundary>
      )}
      {isPhone && drawerOpen && <div className="zq-drawer-scrim" onClick={() => store.set({ drawerOpen: false })} />}
      <ErrorBoundary part="main">
        <MainColumn />
      </ErrorBoundary>
      {isPhone && <BottomNav />}
      <Guarded part="mobile-sheets" closes={{ mobileSheet: null }}>
        <MobileSheets />
      </Guarded>
      <Guarded part="browser-overlays" closes={{ contextMenu: null, contextTagListOpen: false }}>
        <BrowserOverlays />
      </Guarded>
      <ModalHost />
      <Guarded part="new-tag" closes={{ newTagOpen: false }}>
        <NewTagDialog />
      </Guarded>
      <Guarded part="tag-delete" closes={{ tagDeleteConfirm: null }}>
        <TagDeleteConfirm />
      </Guarded>
      <Guarded part="clear-all-tags" closes={{ clearAllTagsConfirm: false }}>
        <ClearAllTagsConfirm />
      </Guarded>
      <Guarded part="multi-delete" closes={{ multiDeleteConfirm: null }}>
        <MultiDeleteConfirm />
      </Guarded>
      <Guarded part="single-delete" closes={{ singleDeleteConfirm: null }}>
        <SingleDeleteConfirm />
      </Guarded>
      <Guarded part="tag-edit-menu" closes={{ tagEditMenu: null }}>
        <TagEditMenu />
      </Guarded>
      <Guarded part="volume-menu" closes={{ volumeMenu: null }}>
        <VolumeMenu />
      </Guarded>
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
