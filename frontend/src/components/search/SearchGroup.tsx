import {
  useAppState,
  useAppStore,
  useT,
  clearSearch,
  setAiMode,
  setContentSearchMode,
  setSearchScope,
  submitSearch,
  typeSearchText,
} from '../../lib/state';
import { machineScopeLabel } from '../../lib/search';

/** Systems whose searches can cover the whole machine. */
const MACHINE_SCOPE_OS = new Set(['macos', 'windows', 'linux']);

/** The toolbar's search group: the scope segment, the box, its clear button and the content toggle. */
export function SearchGroup() {
  const t = useT();
  const store = useAppStore();
  const searchText = useAppState((s) => s.searchText);
  const scope = useAppState((s) => s.searchScope);
  const contentMode = useAppState((s) => s.contentSearchMode);
  const aiMode = useAppState((s) => s.aiMode);
  const os = useAppState((s) => s.platform?.os ?? null);
  const showScope = os === null || MACHINE_SCOPE_OS.has(os);
  return (
    <>
      {showScope && (
        // Hidden rather than removed in AI mode, so that the toolbar keeps its rows.
        <div className={aiMode ? 'zq-scope-seg off' : 'zq-scope-seg'} role="group" aria-hidden={aiMode || undefined}>
          <button
            type="button"
            data-scope="machine"
            className={scope === 'machine' ? 'on' : undefined}
            aria-pressed={scope === 'machine'}
            onClick={() => setSearchScope(store, 'machine')}
          >
            {t(machineScopeLabel(os))}
          </button>
          <button
            type="button"
            data-scope="cwd"
            className={scope === 'cwd' ? 'on' : undefined}
            aria-pressed={scope === 'cwd'}
            onClick={() => setSearchScope(store, 'cwd')}
          >
            {t('scopeCurrentDir')}
          </button>
        </div>
      )}
      <div className={aiMode ? 'zq-search ai' : 'zq-search'} title={t('deepSearchLabel')}>
        <input
          className="zq-search-input"
          data-search-input=""
          value={searchText}
          placeholder={aiMode ? t('aiSearchPlaceholder') : contentMode ? t('contentSearchPlaceholder') : t('deepSearchPlaceholder')}
          onChange={(e) => typeSearchText(store, e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') submitSearch(store);
          }}
        />
        {searchText !== '' && (
          <button
            type="button"
            className="zq-search-clear"
            title={t('clearFilter')}
            aria-label={t('clearFilter')}
            onClick={() => clearSearch(store)}
          >
            ✕
          </button>
        )}
      </div>
      <button
        type="button"
        className={contentMode ? 'zq-search-mode-toggle on' : 'zq-search-mode-toggle'}
        data-content-toggle=""
        title={t('contentSearchToggle')}
        aria-label={t('contentSearchToggle')}
        aria-pressed={contentMode}
        onClick={() => setContentSearchMode(store, !contentMode)}
      >
        📝
      </button>
      <label className={aiMode ? 'zq-search-ai-toggle on' : 'zq-search-ai-toggle'} title={t('aiSearchToggle')}>
        <input type="checkbox" data-ai-toggle="" checked={aiMode} onChange={(e) => void setAiMode(store, e.target.checked)} />
        AI
      </label>
    </>
  );
}
