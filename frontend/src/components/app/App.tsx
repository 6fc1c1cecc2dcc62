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
  cancelClearAllTags,
  cancelDeleteTag,
  closeMultiDelete,
  closeSingleDelete,
  closeContextMenu,
  closeDrawer,
  closeMobileSheet,
  closeNewTagDialog,
  closeTagEditMenu,
  closeVolumeMenu,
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
function Guarded({ part, closes, children }: { part: string; closes: (store: AppStore) => void; children: ReactNode }) {
  const store = useAppStore();
  return (
    <ErrorBoundary part={part} floating onClose={() => closes(store)}>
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
      {isPhone && drawerOpen && <div className="zq-drawer-scrim" onClick={() => closeDrawer(store)} />}
      <ErrorBoundary part="main">
        <MainColumn />
      </ErrorBoundary>
      {isPhone && <BottomNav />}
      <Guarded part="mobile-sheets" closes={closeMobileSheet}>
        <MobileSheets />
      </Guarded>
      <Guarded part="browser-overlays" closes={closeContextMenu}>
        <BrowserOverlays />
      </Guarded>
      <ModalHost />
      <Guarded part="new-tag" closes={closeNewTagDialog}>
        <NewTagDialog />
      </Guarded>
      <Guarded part="tag-delete" closes={cancelDeleteTag}>
        <TagDeleteConfirm />
      </Guarded>
      <Guarded part="clear-all-tags" closes={cancelClearAllTags}>
        <ClearAllTagsConfirm />
      </Guarded>
      <Guarded part="multi-delete" closes={closeMultiDelete}>
        <MultiDeleteConfirm />
      </Guarded>
      <Guarded part="single-delete" closes={closeSingleDelete}>
        <SingleDeleteConfirm />
      </Guarded>
      <Guarded part="tag-edit-menu" closes={closeTagEditMenu}>
        <TagEditMenu />
      </Guarded>
      <Guarded part="volume-menu" closes={closeVolumeMenu}>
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
