import { useState } from 'react';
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
  type AppStore,
} from '../../lib/state';
import { useViewportSize } from '../../lib/useViewportSize';
import { browserShortcuts, BrowserOverlays } from '../browser';
import { MultiDeleteConfirm, SingleDeleteConfirm, useEncZipProgress } from '../fileops';
import { MessageLines } from '../messages/MessageLines';
import { ModalHost } from '../modals/ModalHost';
import { MainColumn } from './MainColumn';
import '../firstrun';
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
      {showSidebar && <Sidebar />}
      {isPhone && drawerOpen && <div className="zq-drawer-scrim" onClick={() => store.set({ drawerOpen: false })} />}
      <MainColumn />
      {isPhone && <BottomNav />}
      <MobileSheets />
      <BrowserOverlays />
      <ModalHost />
      <NewTagDialog />
      <TagDeleteConfirm />
      <ClearAllTagsConfirm />
      <MultiDeleteConfirm />
      <SingleDeleteConfirm />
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
