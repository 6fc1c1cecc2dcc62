import { useMemo, type DragEvent } from 'react';
import { carriesOutsideFiles, decodeDragPayload, DRAG_DATA_TYPE, nativeDropPaths } from '../../lib/browser/dnd';
import { copyDroppedFiles, moveByDrop, pasteInto } from '../../lib/browser/operations';
import { applyTagFilter, useAppState, useAppStore, useT, visibleEntries } from '../../lib/state';
import { ButtonIcon } from '../icons';
import { StatusBar } from '../statusbar/StatusBar';
import { Toolbar } from '../toolbar/Toolbar';
import { FilesView } from './FilesView';

/** The paste button, floating while the page's clipboard holds paths. */
function PasteButton() {
  const t = useT();
  const store = useAppStore();
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const hint = isMac ? '\u2318V' : 'Ctrl+V';
  return (
    <button
      type="button"
      className="zq-paste-fab"
      title={hint}
      onClick={() => {
        const folder = store.get().currentPath;
        if (folder !== null) void pasteInto(store, folder);
      }}
    >
      <ButtonIcon name="paste" />
      <span>{t('paste')}</span>
      <kbd>{hint}</kbd>
    </button>
  );
}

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
      visibleEntries({ currentView, semanticResults, searchResults, tagFilter, tagFilterEntries, entries, searchText, sortField, sortAscending }),
    [currentView, semanticResults, searchResults, tagFilter, tagFilterEntries, entries, searchText, sortField, sortAscending],
  );
}

/**
 * The main column: paste button, toolbar, error and loading lines, the tag-filter badge,
 * the drop zone, the file view and the status bar. Files dragged in from outside are
 * copied into the current folder; entries dropped on the background go to it too.
 */
export function MainArea() {
  const t = useT();
  const store = useAppStore();
  const listError = useAppState((s) => s.listError);
  const listing = useAppState((s) => s.listing);
  const tagFilter = useAppState((s) => s.tagFilter);
  const tagFilterEntries = useAppState((s) => s.tagFilterEntries);
  const currentView = useAppState((s) => s.currentView);
  const clipboard = useAppState((s) => s.clipboard);
  const dragOver = useAppState((s) => s.externalDragOver);
  const isMobile = useAppState((s) => s.isMobile);
  const shown = useVisibleEntries();

  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    if (carriesOutsideFiles(e.dataTransfer?.types)) {
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      if (!store.get().externalDragOver) store.set({ externalDragOver: true });
    }
  };
  const onDragLeave = (e: DragEvent) => {
    const to = e.relatedTarget as Node | null;
    if (to && (e.currentTarget as Node).contains(to)) return;
    if (store.get().externalDragOver) store.set({ externalDragOver: false });
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    store.set({ externalDragOver: false, dropTarget: null });
    const folder = store.get().currentPath;
    if (folder === null || !e.dataTransfer) return;
    const dt = e.dataTransfer;
    const internal = carriesOutsideFiles(dt.types) ? null : decodeDragPayload(dt.getData(DRAG_DATA_TYPE));
    if (internal) {
      void moveByDrop(store, internal, folder);
      return;
    }
    if (dt.files.length === 0) return;
    const paths = nativeDropPaths({ files: dt.files, uriList: dt.getData('text/uri-list') });
    void copyDroppedFiles(store, paths);
  };

  const showView = currentView === 'files' && !listing && listError === '';
  const dropHandlers = isMobile ? {} : { onDragOver, onDragLeave, onDrop };
  return (
    <main className="zq-main" {...dropHandlers}>
      {clipboard !== null && currentView === 'files' && <PasteButton />}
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
      {dragOver && <div className="zq-drop-zone">{t('dropToCopy')}</div>}
      <div className="zq-content" data-region="content">
        {showView && <FilesView entries={shown} />}
      </div>
      <StatusBar entries={shown} />
    </main>
  );
}
