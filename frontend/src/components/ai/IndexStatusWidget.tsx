import type { MouseEvent } from 'react';
import { activationKeys } from '../../lib/activationKeys';
import { useAppState, useAppStore, useT, openAiHub, showIndexLog, closeDrawer } from '../../lib/state';
import { Svg } from '../icons/Svg';
import { ProgressBar } from '../common/ProgressBar';

/** "building", "ready" or nothing, for the dot and the collapsed icon. */
function useIndexMark(): string {
  const building = useAppState((s) => s.indexBuilding);
  const loaded = useAppState((s) => s.indexStatus?.is_index_loaded === true);
  return building ? 'building' : loaded ? 'ready' : '';
}

/** The sidebar's index block: the build's progress, the index's size, or the way to build one. */
export function IndexStatusWidget() {
  const t = useT();
  const store = useAppStore();
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  const building = useAppState((s) => s.indexBuilding);
  const percent = useAppState((s) => s.indexProgressPercent);
  const progress = useAppState((s) => s.indexProgressText);
  const status = useAppState((s) => s.indexStatus);
  const mark = useIndexMark();
  const loaded = status?.is_index_loaded === true;
  const open = () => {
    closeDrawer(store);
    openAiHub(store);
  };

  if (collapsed) {
    const tip = building ? progress : loaded ? t('filesIndexed', { count: status.indexed_file_count }) : t('aiSearchIndexIdle');
    return (
      <button
        type="button"
        className={`zq-index-collapsed ${mark}`.trim()}
        data-region="index-status"
        title={tip}
        aria-label={tip}
        onClick={open}
      >
        <Svg size={16} strokeWidth={2}>
          <circle cx="11" cy="11" r="7" />
          <path d="m20 20-3.5-3.5" />
        </Svg>
      </button>
    );
  }

  const logLink = (
    <button
      type="button"
      className="zq-index-status-log"
      data-action="index-log"
      onClick={(e: MouseEvent) => {
        e.stopPropagation();
        void showIndexLog(store);
      }}
    >
      {t('viewLog')}
    </button>
  );
  return (
    <div className="zq-index-status" data-region="index-status">
      <div className="zq-index-status-title" role="button" tabIndex={0} title={t('aiHubTitle')} onClick={open} {...activationKeys(open)}>
        <span className={`zq-index-status-dot ${mark}`.trim()} />
        {t('aiSearchIndexStatus')}
      </div>
      {building ? (
        <>
          <ProgressBar percent={percent} />
          <div className="zq-index-status-text" data-index-progress="">
            {progress}
          </div>
          <div className="zq-index-status-actions">{logLink}</div>
        </>
      ) : loaded ? (
        <div className="zq-index-status-actions">
          <span className="zq-index-status-text">
            {t('filesCount', { count: status.indexed_file_count })} · {t('chunkCount', { count: status.indexed_chunk_count })}
          </span>
          {logLink}
        </div>
      ) : (
        <div className="zq-index-status-idle" role="button" tabIndex={0} onClick={open} {...activationKeys(open)}>
          {t('aiSearchIndexIdle')}
        </div>
      )}
    </div>
  );
}
