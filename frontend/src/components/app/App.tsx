import { useEffect, useState } from 'react';
import { callCommand, inShell, setWindowTitle, showWindow } from '../../lib/api';
import { useViewportSize } from '../../lib/useViewportSize';
import type { PlatformInfo } from '../../lib/types';
import { Sidebar } from '../sidebar/Sidebar';
import { Toolbar, type ViewMode } from '../toolbar/Toolbar';
import { FilesView } from '../browser/FilesView';
import { StatusBar } from '../statusbar/StatusBar';
import { SKELETON_TEXTS as T } from './placeholderTexts';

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

/** The page root: shows the window once mounted and lays out every region. */
export function App() {
  const [platform, setPlatform] = useState<PlatformInfo | null>(null);
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [viewMode, setViewMode] = useState<ViewMode>('grid');
  const viewport = useViewportSize();

  useEffect(() => {
    // The window is created hidden; show it as soon as the page has mounted.
    showWindow().catch(() => {});
    if (inShell()) setWindowTitle(T.appName).catch(() => {});
    let live = true;
    callCommand<PlatformInfo>('get_platform_info').then(
      (info) => {
        if (!live) return;
        document.documentElement.setAttribute('data-os', info.os);
        setPlatform(info);
      },
      (err) => console.warn('[start] get_platform_info failed:', err),
    );
    return () => {
      live = false;
    };
  }, []);

  const isMobile = platform?.is_mobile ?? false;
  const className = appClassName({
    isMobile,
    isTablet: isMobile && viewport.width >= 700,
    dragOver: false,
    sidebarCollapsed,
  });

  return (
    <div className={className}>
      <Sidebar
        collapsed={sidebarCollapsed}
        onToggleCollapsed={() => setSidebarCollapsed((c) => !c)}
        quickAccess={platform?.quick_access ?? []}
      />
      <main className="zq-main">
        <Toolbar
          path={platform?.home ?? null}
          separator={platform?.separator ?? '/'}
          viewMode={viewMode}
          onViewMode={setViewMode}
        />
        <div className="zq-content" data-region="content">
          <FilesView viewMode={viewMode} />
        </div>
        <StatusBar count={0} totalSize={0} />
      </main>
    </div>
  );
}
