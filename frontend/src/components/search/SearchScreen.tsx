import { machineScopeLabel, resultClick } from '../../lib/search';
import {
  openResultFolder,
  useAppState,
  useAppStore,
  useT,
  backToFiles,
  cancelSearch,
  returnToSearch,
  openPreview,
  closeReturnBar,
  showMoreContentResults,
  showMoreNameResults,
} from '../../lib/state';
import type { MouseEvent } from 'react';
import type { FileEntry } from '../../lib/types';
import type { Screen, ScreenProps } from '../app/screen';
import { ListView } from '../browser/ListView';
import { ResultPanel } from '../common/ResultPanel';
import { ContentRow } from './ContentRow';

function LoadMore({ shown, total, onMore }: { shown: number; total: number; onMore: () => void }) {
  const t = useT();
  if (total <= shown) return null;
  return (
    <button type="button" className="zq-btn zq-load-more" data-load-more="" onClick={onMore}>
      {t('loadMore')} · {t('shown')} {Math.min(shown, total)}/{total}
    </button>
  );
}

/** The results of the name and content searches, replacing the listing. */
function SearchContent({ entries }: ScreenProps) {
  const t = useT();
  const store = useAppStore();
  const nameSearching = useAppState((s) => s.nameSearching);
  const contentSearching = useAppState((s) => s.contentSearching);
  const contentMode = useAppState((s) => s.contentSearchMode);
  const scope = useAppState((s) => s.searchScope);
  const os = useAppState((s) => s.platform?.os);
  const searchResults = useAppState((s) => s.searchResults);
  const semantic = useAppState((s) => s.semanticResults);
  const content = useAppState((s) => s.contentSearchResults) ?? [];
  const searchShown = useAppState((s) => s.searchShown);
  const contentShown = useAppState((s) => s.contentShown);
  const showContent = contentMode && !semantic;
  const count = showContent ? content.length : entries.length;
  const busy = nameSearching || contentSearching;
  const semanticSearching = useAppState((s) => s.semanticSearching);
  const openFolder = (entry: FileEntry) => void openResultFolder(store, entry);
  const onRowClick = (e: MouseEvent) => {
    const row = (e.target as HTMLElement).closest<HTMLElement>('[data-path]');
    const entry = row && entries.find((x) => x.path === row.dataset.path);
    if (!entry) return;
    const s = store.get();
    const action = resultClick({
      isDir: entry.is_dir,
      isMobile: s.isMobile,
      selectMode: s.selectMode,
      renaming: s.inlineRenamePath === entry.path,
      modifier: e.shiftKey || e.metaKey || e.ctrlKey,
    });
    if (action === 'listing') return;
    e.stopPropagation();
    if (action === 'open-folder') openFolder(entry);
    else void openPreview(store, entry);
  };
  return (
    <ResultPanel
      view="search"
      title={
        semantic
          ? `🤖 ${t('aiSearchResults')}`
          : `📝 ${t('deepSearchResult')}${scope === 'machine' ? ` · ${t(machineScopeLabel(os))}` : ''}`
      }
      onBack={() => backToFiles(store)}
      backAction="search-back"
      extra={
        <span className="zq-result-count" data-result-count={count}>
          {t('itemCount', { count })}
        </span>
      }
    >
      {busy && (
        <div className="zq-search-busy" data-searching="">
          {nameSearching && <span className="zq-spinner" />}
          {nameSearching ? t('searching') : t('searchingContent')}
          <button type="button" className="zq-stop-pill" data-action="stop-search" onClick={() => cancelSearch(store)}>
            ⏹ {t('stopSearch')}
          </button>
        </div>
      )}
      {semanticSearching && (
        <div className="zq-search-busy" data-searching="semantic">
          <span className="zq-spinner" />
          🤖 {t('searching')}
        </div>
      )}
      {!busy && !semantic && count === 0 && <div className="zq-empty">{t('noResults')}</div>}
      {!semantic && !contentMode && searchResults && searchResults.length > 0 && (
        <div className="zq-result-section">
          {t('searchNameSection')} · {entries.length}
        </div>
      )}
      {!showContent && entries.length > 0 && (
        <div className="zq-search-list" onClickCapture={onRowClick}>
          <ListView entries={entries.slice(0, searchShown)} />
        </div>
      )}
      {!semantic && <LoadMore shown={searchShown} total={entries.length} onMore={() => showMoreNameResults(store)} />}
      {showContent && content.length > 0 && (
        <>
          <div className="zq-result-section">
            {t('searchContentSection')} · {content.length}
          </div>
          {content.slice(0, contentShown).map((r, i) => (
            <ContentRow key={`${r.path}:${r.line_number}:${i}`} result={r} />
          ))}
          <LoadMore shown={contentShown} total={content.length} onMore={() => showMoreContentResults(store)} />
        </>
      )}
    </ResultPanel>
  );
}

/** The return bar: back to the results the user left for a folder. */
export function ReturnBar() {
  const t = useT();
  const store = useAppStore();
  const snapshot = useAppState((s) => s.searchSnapshot);
  const view = useAppState((s) => s.currentView);
  if (!snapshot || view !== 'files') return null;
  return (
    <div className="zq-search-return-bar" data-return-bar="">
      <button type="button" className="zq-btn" onClick={() => returnToSearch(store)}>
        {t('returnToSearch')}
      </button>
      <button
        type="button"
        className="zq-search-return-close"
        title={t('clearFilter')}
        aria-label={t('clearFilter')}
        onClick={() => closeReturnBar(store)}
      >
        ✕
      </button>
    </div>
  );
}

export const SearchScreen: Screen = { Content: SearchContent };
