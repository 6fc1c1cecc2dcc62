import { formatSize } from '../../lib/format';
import { longPressHandlers } from '../../lib/longPress';
import {
  useAppState,
  useAppStore,
  useT,
  askDeleteStorageFile,
  closeKindFiles,
  deleteStorageSelection,
  leaveStorage,
  openKindFiles,
  startStorageAnalysis,
  toggleStorageSelection,
  openPreview,
  clearStorageSelection,
  setStorageScope,
  showAllKindFiles,
  toggleAllStorageSelection,
} from '../../lib/state';
import { estimatedSpace, kindLabel, sharePercent } from '../../lib/storage';
import type { FileEntry } from '../../lib/types';
import type { Screen } from '../app/screen';
import { contextMenuHandlers } from '../browser/entryHandlers';
import { DateText } from '../common/DateText';
import { ResultPanel } from '../common/ResultPanel';
import { ScopeDropdown } from '../sidebar/ScopeDropdown';

const KIND_ROWS = 200;
const TOP_ROWS = 10;

function FileRow({ entry }: { entry: FileEntry }) {
  const t = useT();
  const store = useAppStore();
  const selected = useAppState((s) => s.storageSelection.includes(entry.path));
  const isMobile = useAppState((s) => s.isMobile);
  return (
    <div
      className={selected ? 'zq-storage-row selected' : 'zq-storage-row'}
      data-storage-path={entry.path}
      onClick={() => toggleStorageSelection(store, entry.path)}
      {...contextMenuHandlers(store, entry, isMobile)}
    >
      <input type="checkbox" checked={selected} readOnly />
      <span aria-hidden="true">📄</span>
      <div className="zq-dup-row-text">
        <div className="zq-dup-row-name">{entry.name}</div>
        <div className="zq-dup-row-path">{entry.path}</div>
      </div>
      <DateText className="zq-dup-row-date" seconds={entry.modified} />
      <span className="zq-storage-row-size">{formatSize(entry.size)}</span>
      {!isMobile && (
        <button
          type="button"
          className="zq-danger-text"
          onClick={(e) => {
            e.stopPropagation();
            void openPreview(store, entry);
          }}
        >
          {t('preview')}
        </button>
      )}
      <button
        type="button"
        className="zq-danger-text"
        data-action="delete-one"
        onClick={(e) => {
          e.stopPropagation();
          askDeleteStorageFile(store, entry);
        }}
      >
        {t('deleteLabel')}
      </button>
    </div>
  );
}

function SelectAllButton({ paths }: { paths: string[] }) {
  const t = useT();
  const store = useAppStore();
  const selection = useAppState((s) => s.storageSelection);
  const all = paths.length > 0 && paths.every((p) => selection.includes(p));
  return (
    <button type="button" className="zq-select-all" data-action="select-all" onClick={() => toggleAllStorageSelection(store, paths)}>
      {all ? t('deselectAll') : t('selectAll')}
    </button>
  );
}

/** How much space each kind takes in the chosen scope, the largest files and one kind's files. */
function StorageContent() {
  const t = useT();
  const store = useAppStore();
  const result = useAppState((s) => s.storageResult);
  const scope = useAppState((s) => s.storageScope);
  const volumes = useAppState((s) => s.volumes);
  const kind = useAppState((s) => s.storageKind);
  const kindFiles = useAppState((s) => s.kindFiles);
  const loading = useAppState((s) => s.kindFilesLoading);
  const showAll = useAppState((s) => s.kindFilesShowAll);
  const selection = useAppState((s) => s.storageSelection);
  const isMobile = useAppState((s) => s.isMobile);
  if (!result) return null;
  const label = (k: string, fallback?: string) => kindLabel(k, fallback, t);
  const categories = [...result.categories].sort((a, b) => b.size - a.size);
  const top = result.largest_files.slice(0, TOP_ROWS);
  const shownKind = kindFiles ? (showAll ? kindFiles : kindFiles.slice(0, KIND_ROWS)) : [];
  return (
    <ResultPanel
      view="storage-analysis"
      className="zq-storage-view"
      title={t('storageAnalysis')}
      onBack={() => leaveStorage(store)}
      extra={
        <span className="zq-result-actions">
          <ScopeDropdown
            value={scope}
            volumes={volumes}
            onChange={(next) => {
              setStorageScope(store, next);
              void startStorageAnalysis(store, next);
            }}
          />
        </span>
      }
    >
      {kind !== null && (
        <div className="zq-tag-badge" data-kind-badge="">
          {t('kindFilter')}: {label(kind)} ({loading ? t('analyzing') : t('filesCount', { count: kindFiles?.length ?? 0 })})
          <button type="button" title={t('clearFilter')} aria-label={t('clearFilter')} onClick={() => closeKindFiles(store)}>
            ✕
          </button>
        </div>
      )}
      <div className="zq-figures">
        <div>
          <strong>{formatSize(result.total_analyzed)}</strong> {t('totalAnalyzed')}
        </div>
        <div>
          <strong>{result.categories.length}</strong> {t('categoryCount')}
        </div>
        <div>
          <strong>{result.largest_files.length}</strong> {t('largeFiles')}
        </div>
      </div>
      {selection.length > 0 && (
        <div className="zq-selection-bar zq-bulk-bar" data-selection-bar="">
          ✓ {t('selectedN', { count: selection.length })} · {t('estimatedFree')}:{' '}
          <strong>{formatSize(estimatedSpace(selection, result, kindFiles))}</strong>
          <button
            type="button"
            className="zq-btn zq-btn-danger"
            data-action="delete-selection"
            onClick={() => deleteStorageSelection(store)}
          >
            {t('deleteLabel')}
          </button>
          <button type="button" className="zq-btn" onClick={() => clearStorageSelection(store)}>
            {t('deselectAll')}
          </button>
        </div>
      )}
      <div className="zq-categories">
        {categories.map((c) => (
          <button
            type="button"
            key={c.kind}
            className={c.kind === kind ? 'zq-category active' : 'zq-category'}
            data-kind={c.kind}
            title={t('kindFilter')}
            onClick={() => void openKindFiles(store, c.kind)}
            {...(isMobile ? longPressHandlers(() => void openKindFiles(store, c.kind)) : {})}
          >
            <span className="zq-category-label" title={label(c.kind, c.label)}>
              {label(c.kind, c.label)}
            </span>
            <span className="zq-bar">
              <span className="zq-bar-fill" style={{ width: `${sharePercent(c.size, result.total_analyzed)}%` }} />
              <span className="zq-category-share-in">{sharePercent(c.size, result.total_analyzed)}%</span>
            </span>
            <span className="zq-category-size">
              {formatSize(c.size)} ({c.count})
            </span>
            <span className="zq-category-arrow" aria-hidden="true">
              ›
            </span>
          </button>
        ))}
      </div>
      {kind !== null && (
        <div data-kind-list="">
          <div className="zq-result-section">
            {label(kind)} {kindFiles && kindFiles.length > 0 && <SelectAllButton paths={kindFiles.map((f) => f.path)} />}
          </div>
          {loading && <div className="zq-empty">{t('analyzing')}</div>}
          {!loading && (!kindFiles || kindFiles.length === 0) && <div className="zq-empty">{t('noFilesInCategory')}</div>}
          {shownKind.map((f) => (
            <FileRow key={f.path} entry={f} />
          ))}
          {kindFiles && !showAll && kindFiles.length > KIND_ROWS && (
            <button type="button" className="zq-show-more" onClick={() => showAllKindFiles(store)}>
              {t('showMoreCount', { count: kindFiles.length - KIND_ROWS })}
            </button>
          )}
        </div>
      )}
      <div data-top-files="">
        <div className="zq-result-section">
          {t('top10Large')} <SelectAllButton paths={top.map((f) => f.path)} />
        </div>
        {top.map((f) => (
          <FileRow key={f.path} entry={f} />
        ))}
      </div>
    </ResultPanel>
  );
}

export const StorageScreen: Screen = { Content: StorageContent };
