import { memo, useEffect, useState } from 'react';
import { dupProgressLine } from '../../lib/duplicates';
import { formatSize } from '../../lib/format';
import { kindOfName } from '../../lib/kinds';
import {
  useAppState,
  useAppStore,
  useT,
  askDeleteDuplicate,
  cleanAllDuplicates,
  leaveDuplicates,
  dismissScanError,
  startDuplicateScan,
  stopDuplicateScan,
  openPreview,
  keepDuplicate,
  showWholeGroup,
} from '../../lib/state';
import type { DuplicateFileInfo, DuplicateGroup, FileEntry } from '../../lib/types';
import type { Screen } from '../app/screen';
import { contextMenuHandlers } from '../browser/entryHandlers';
import { DateText } from '../common/DateText';
import { ResultPanel } from '../common/ResultPanel';
import { SmallFileIcon } from '../icons';

const GROUP_ROWS = 10;
/** Groups drawn per frame: a flood of groups is drawn in short steps that leave input its turn. */
const GROUPS_PER_FRAME = 25;

/** The entry a duplicate stands for in the preview and the context menu. */
function entryOf(file: DuplicateFileInfo): FileEntry {
  return { name: file.name, path: file.path, is_dir: false, kind: kindOfName(file.path), size: 0, modified: file.modified };
}

/**
 * One group; drawn again only when the group itself or its own keep and show choices change,
 * so that groups arriving in a batch add their own rows and leave the others alone. Its
 * number is a CSS counter, which follows the group's place without drawing it again.
 */
const Group = memo(function Group({ group }: { group: DuplicateGroup }) {
  const t = useT();
  const store = useAppStore();
  const isMobile = useAppState((s) => s.isMobile);
  const kept = useAppState((s) => s.dupKeep[group.hash] ?? 0);
  const shown = useAppState((s) => s.dupShown[group.hash] ?? GROUP_ROWS);
  const setKept = (i: number) => keepDuplicate(store, group.hash, i);
  const hidden = group.files.length - shown;
  return (
    <div className="zq-dup-group" data-group={group.hash}>
      <div className="zq-dup-group-head">
        <span className="zq-dup-badge" /> {group.files[0]?.name ?? '—'}{' '}
        <span>
          ×{group.files.length} {t('copies')}
        </span>
        <span className="zq-dup-wasted">
          {t('wasted')} {formatSize(group.size * (group.files.length - 1))}
        </span>
      </div>
      {group.files.slice(0, shown).map((file, i) => (
        <div
          key={file.path}
          className={i === kept ? 'zq-dup-row kept' : 'zq-dup-row'}
          data-dup-path={file.path}
          onDoubleClick={isMobile ? undefined : () => void openPreview(store, entryOf(file))}
          {...contextMenuHandlers(store, entryOf(file), isMobile)}
        >
          <SmallFileIcon path={file.path} name={file.name} />
          <div className="zq-dup-row-text">
            <div className="zq-dup-row-name">{file.name}</div>
            <div className="zq-dup-row-path">{file.path}</div>
          </div>
          <DateText className="zq-dup-row-date" seconds={file.modified} />
          {i === kept ? (
            <button type="button" className="zq-keep-badge" data-action="unkeep" onClick={() => setKept(-1)}>
              ✓ {t('keep')}
            </button>
          ) : (
            <>
              <button type="button" className="zq-keep-btn" data-action="keep-this" onClick={() => setKept(i)}>
                {t('keepThis')}
              </button>
              <button type="button" className="zq-danger-text" data-action="delete-one" onClick={() => askDeleteDuplicate(store, file)}>
                {t('deleteLabel')}
              </button>
            </>
          )}
        </div>
      ))}
      {hidden > 0 && (
        <button type="button" className="zq-show-more" onClick={() => showWholeGroup(store, group.hash, group.files.length)}>
          {t('showMoreCount', { count: hidden })}
        </button>
      )}
    </div>
  );
});

/** The groups in the order of `dupGroups`, drawn `GROUPS_PER_FRAME` more each frame until all show. */
function GroupList() {
  const groups = useAppState((s) => s.dupGroups);
  const [limit, setLimit] = useState(GROUPS_PER_FRAME);
  useEffect(() => {
    if (groups.length === 0 && limit > GROUPS_PER_FRAME) setLimit(GROUPS_PER_FRAME);
    if (limit >= groups.length) return;
    const frame = requestAnimationFrame(() => setLimit((l) => l + GROUPS_PER_FRAME));
    return () => cancelAnimationFrame(frame);
  }, [limit, groups.length]);
  return groups.slice(0, limit).map((g) => <Group key={g.hash} group={g} />);
}

/** The busy line of a running scan, with its last progress. */
function BusyLine() {
  const t = useT();
  const store = useAppStore();
  const progress = useAppState((s) => s.dupProgress);
  return (
    <div className="zq-search-busy" data-scanning="">
      <span className="zq-spinner" />
      {t('scanningDup')}
      {progress && ` ${dupProgressLine(progress, t)}`}
      <button type="button" className="zq-stop-pill" data-action="stop-dup" onClick={() => stopDuplicateScan(store)}>
        ⏹ {t('stopSearch')}
      </button>
    </div>
  );
}

/** The three figures of the groups found and the hint under them. */
function Summary() {
  const t = useT();
  const groups = useAppState((s) => s.dupGroups);
  const files = groups.reduce((n, g) => n + g.files.length, 0);
  const freeable = groups.reduce((n, g) => n + g.size * (g.files.length - 1), 0);
  return (
    <>
      <div className="zq-figures zq-dup-stats">
        <div>
          <strong data-figure="groups">{groups.length}</strong> {t('groupsDup')}
        </div>
        <div>
          <strong data-figure="files">{files}</strong> {t('dupFiles')}
        </div>
        <div>
          <strong data-figure="freeable">{formatSize(freeable)}</strong> {t('freeableSpace')}
        </div>
      </div>
      <div className="zq-hint">
        💡 {t('dupKeepHint')}
        <br />
        🛡️ {t('dupScopeHint')}
      </div>
    </>
  );
}

/** The duplicate groups of the current folder, largest first, with the kept file of each. */
function DuplicatesContent() {
  const t = useT();
  const store = useAppStore();
  const hasGroups = useAppState((s) => s.dupGroups.length > 0);
  const scanning = useAppState((s) => s.dupScanning);
  const error = useAppState((s) => s.dupError);
  return (
    <ResultPanel
      view="duplicates"
      className="zq-dup-view"
      title={t('dupScanResult')}
      onBack={() => leaveDuplicates(store)}
      extra={
        hasGroups &&
        error === '' && (
          <button
            type="button"
            className="zq-btn zq-btn-danger zq-result-actions"
            data-action="clean-all"
            onClick={() => cleanAllDuplicates(store)}
          >
            {t('cleanAllDup')}
          </button>
        )
      }
    >
      {error !== '' && (
        <div className="zq-scan-error" role="alert">
          ⚠️ {t('scanFailed')} <span>{error}</span>
          <button type="button" className="zq-btn" onClick={() => dismissScanError(store)}>
            {t('backToFileList')}
          </button>
          <button type="button" className="zq-btn" onClick={() => void startDuplicateScan(store)}>
            {t('retry')}
          </button>
        </div>
      )}
      {error === '' && scanning && <BusyLine />}
      {error === '' && hasGroups && <Summary />}
      {error === '' && !scanning && !hasGroups && <div className="zq-empty">✅ {t('noDupFound')}</div>}
      {error === '' && <GroupList />}
    </ResultPanel>
  );
}

export const DuplicatesScreen: Screen = { Content: DuplicatesContent };
