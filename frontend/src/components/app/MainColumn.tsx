import { useMemo } from 'react';
import { applyTagFilter, useAppState, useAppStore, useT, visibleEntries } from '../../lib/state';
import { MainMascot, useMainMascotShown } from '../ai';
import { mainDropHandlers, useWindowFileDrop } from '../browser';
import { StatusBar } from '../statusbar/StatusBar';
import { ReturnBar } from '../search/SearchScreen';
import { Toolbar } from '../toolbar/Toolbar';
import { ErrorBoundary } from '../common/ErrorBoundary';
import { SCREENS } from './screens';

function useVisibleEntries() {
  const currentView = useAppState((s) => s.currentView);
  const semanticResults = useAppState((s) => s.semanticResults);
  const searchResults = useAppState((s) => s.searchResults);
  const tagFilter = useAppState((s) => s.tagFilter);
  const tagFilterEntries = useAppState((s) => s.tagFilterEntries);
  const entries = useAppState((s) => s.entries);
  const searchText = useAppState((s) => s.searchText);
  const sortField = useAppState((s) => s.sortField);
  const sortAscending = useAppState((s) => s.sortAscending);
  return useMemo(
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
}

/**
 * The main column: the screen's floating button, the toolbar, the error line, the
 * loading line (the busy figure instead while an AI search or an index build runs),
 * the tag-filter badge, the drop zone, the screen that `currentView` names and the
 * status bar.
 */
export function MainColumn() {
  const t = useT();
  const store = useAppStore();
  const listError = useAppState((s) => s.listError);
  const listing = useAppState((s) => s.listing);
  const tagFilter = useAppState((s) => s.tagFilter);
  const tagFilterEntries = useAppState((s) => s.tagFilterEntries);
  const currentView = useAppState((s) => s.currentView);
  const dragOver = useAppState((s) => s.externalDragOver);
  const isMobile = useAppState((s) => s.isMobile);
  const shown = useVisibleEntries();
  const mascot = useMainMascotShown();
  const dropHandlers = useMemo(() => (isMobile ? {} : mainDropHandlers(store)), [isMobile, store]);
  useWindowFileDrop(store, !isMobile);

  const screen = SCREENS[currentView];
  return (
    <main className="zq-main" {...dropHandlers}>
      {screen?.Floating && (
        <ErrorBoundary key={currentView} part={`${currentView}-floating`}>
          <screen.Floating />
        </ErrorBoundary>
      )}
      <Toolbar />
      {listError !== '' && (
        <div className="zq-error" role="alert">
          {listError}
        </div>
      )}
      {mascot ? <MainMascot /> : listing && <div className="zq-loading">{t('loading')}</div>}
      {tagFilter !== null && (
        <div className="zq-tag-badge">
          {t('tagFilter')}: {tagFilter} ({tagFilterEntries === null ? t('analyzing') : t('filesCount', { count: tagFilterEntries.length })})
          <button type="button" title={t('clearFilter')} aria-label={t('clearFilter')} onClick={() => void applyTagFilter(store, null)}>
            ✕
          </button>
        </div>
      )}
      <ReturnBar />
      {dragOver && <div className="zq-drop-zone">{t('dropToCopy')}</div>}
      <div className="zq-content" data-region="content" onMouseDown={screen?.onContentPress && ((e) => screen.onContentPress?.(store, e))}>
        {screen && (
          <ErrorBoundary key={currentView} part={currentView}>
            <screen.Content entries={shown} />
          </ErrorBoundary>
        )}
      </div>
      <StatusBar entries={shown} />
    </main>
  );
}
