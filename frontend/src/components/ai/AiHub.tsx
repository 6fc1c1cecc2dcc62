import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { rootLabel } from '../../lib/aiIndex';
import {
  aiReadyOf,
  modelReady,
  useAppState,
  useAppStore,
  useT,
  type AppStore,
  type ClassifyMode,
  addIndexFolder,
  removeIndexFolder,
  showIndexLog,
  startBuildFromHub,
  toggleAiHub,
  setAiMode,
  openStrategyDialog,
  closeAiHub,
  setClassifyMode,
} from '../../lib/state';
import { Svg } from '../icons/Svg';

type Mark = 'busy' | 'ready' | '';

function Dot({ mark }: { mark: Mark }) {
  return <span className={`zq-ai-hub-dot ${mark}`.trim()} />;
}

function Card({
  icon,
  name,
  desc,
  children,
  extra,
}: {
  icon: string;
  name: string;
  desc: string;
  children?: ReactNode;
  extra?: ReactNode;
}) {
  return (
    <div className="zq-ai-hub-card">
      <div className="zq-ai-hub-card-head">
        <span className="zq-ai-hub-icon">{icon}</span>
        <div className="zq-ai-hub-card-info">
          <div className="zq-ai-hub-card-name">{name}</div>
          <div className="zq-ai-hub-card-desc">{desc}</div>
        </div>
        {extra}
      </div>
      {children}
    </div>
  );
}

function SearchCard({ store }: { store: AppStore }) {
  const t = useT();
  const aiMode = useAppState((s) => s.aiMode);
  const building = useAppState((s) => s.indexBuilding);
  const progress = useAppState((s) => s.indexProgressText);
  const status = useAppState((s) => s.indexStatus);
  const loaded = status?.is_index_loaded === true;
  const text = building
    ? progress || t('aiSearchIndexing')
    : loaded
      ? `${t('filesIndexed', { count: status.indexed_file_count })} · ${t('chunkCount', { count: status.indexed_chunk_count })}`
      : t('aiSearchIndexIdle');
  const toggle = (
    <button
      type="button"
      role="switch"
      aria-checked={aiMode}
      className={aiMode ? 'zq-ai-hub-switch on' : 'zq-ai-hub-switch'}
      title={t('aiSearchToggle')}
      aria-label={t('aiSearchToggle')}
      data-action="hub-ai-switch"
      onClick={() => void setAiMode(store, !aiMode)}
    >
      <span className="zq-ai-hub-switch-track">
        <span className="zq-ai-hub-switch-thumb" />
      </span>
    </button>
  );
  return (
    <Card icon="🔍" name={t('aiHubSearchTitle')} desc={t('aiHubSearchDesc')} extra={toggle}>
      <button
        type="button"
        className="zq-ai-hub-status"
        data-action="hub-status"
        disabled={building}
        onClick={() => startBuildFromHub(store)}
      >
        <Dot mark={building ? 'busy' : loaded ? 'ready' : ''} />
        <span>{text}</span>
      </button>
    </Card>
  );
}

function ClassifyCard({ store }: { store: AppStore }) {
  const t = useT();
  const mode = useAppState((s) => s.classifyMode);
  const running = useAppState((s) => s.classifying);
  const setMode = (next: ClassifyMode) => setClassifyMode(store, next);
  const modes: [ClassifyMode, string][] = [
    ['tag', `🏷️ ${t('tagMode')}`],
    ['move', `📦 ${t('moveMode')}`],
  ];
  const start = () => {
    closeAiHub(store);
    openStrategyDialog(store);
  };
  return (
    <Card icon="🗂️" name={t('aiAutoClassify')} desc={t('aiHubClassifyDesc')}>
      <div className="zq-ai-hub-card-actions">
        <div className="zq-mode-seg" role="group" title={t('switchMode')}>
          {modes.map(([key, label]) => (
            <button
              key={key}
              type="button"
              className={mode === key ? 'zq-ai-hub-seg active' : 'zq-ai-hub-seg'}
              aria-pressed={mode === key}
              data-classify-mode={key}
              onClick={() => setMode(key)}
            >
              {label}
            </button>
          ))}
        </div>
        <button type="button" className="zq-ai-hub-run" data-action="hub-classify" disabled={running} onClick={start}>
          {running ? t('analyzing') : t('aiHubClassifyStart')}
        </button>
      </div>
    </Card>
  );
}

function IndexCard({ store }: { store: AppStore }) {
  const t = useT();
  const building = useAppState((s) => s.indexBuilding);
  const status = useAppState((s) => s.indexStatus);
  const hasModel = modelReady(status);
  const loaded = status?.is_index_loaded === true;
  const buildLabel = building ? t('aiSearchIndexing') : loaded ? t('rebuildIndex') : t('buildIndex');
  return (
    <Card icon="🧠" name={t('aiSearchIndexStatus')} desc={t('aiHubIndexDesc')}>
      <div className="zq-ai-hub-metrics">
        <div className="zq-ai-hub-metric" data-hub-model={hasModel ? 'ready' : 'missing'}>
          <Dot mark={hasModel ? 'ready' : ''} />
          {hasModel ? t('aiHubModelReady') : t('aiHubModelMissing')}
        </div>
        <div className="zq-ai-hub-metric" data-hub-index={loaded ? 'ready' : 'missing'}>
          <Dot mark={loaded ? 'ready' : ''} />
          {loaded ? t('aiHubIndexReady') : t('aiHubIndexMissing')}
        </div>
      </div>
      <div className="zq-ai-hub-card-actions">
        <button
          type="button"
          className="zq-ai-hub-run"
          data-action="hub-build"
          disabled={building}
          onClick={() => startBuildFromHub(store)}
        >
          {buildLabel}
        </button>
        <button
          type="button"
          className="zq-ai-hub-ghost"
          data-action="hub-add-root"
          disabled={building}
          onClick={() => void addIndexFolder(store)}
        >
          ➕ {t('addIndexRoot')}
        </button>
        <button type="button" className="zq-ai-hub-ghost" data-action="hub-log" onClick={() => void showIndexLog(store)}>
          {t('viewLog')}
        </button>
      </div>
    </Card>
  );
}

function RootsList({ store }: { store: AppStore }) {
  const t = useT();
  const roots = useAppState((s) => s.indexStatus?.indexed_roots ?? null);
  if (!roots || roots.length === 0) return null;
  return (
    <div className="zq-ai-hub-roots">
      <div className="zq-ai-hub-roots-title">{t('indexedRoots')}</div>
      {roots.map((r) => (
        <div className="zq-ai-hub-root-row" key={r.root} data-index-root={r.root}>
          <span className="zq-ai-hub-root-name" title={r.root}>
            {rootLabel(r.root)}
          </span>
          <span className="zq-ai-hub-root-meta">
            {t('filesCount', { count: r.file_count })} · {t('chunkCount', { count: r.chunk_count })}
          </span>
          <button
            type="button"
            className="zq-ai-hub-root-remove"
            title={t('removeIndexRoot')}
            aria-label={t('removeIndexRoot')}
            onClick={() => void removeIndexFolder(store, r.root)}
          >
            ✕
          </button>
        </div>
      ))}
    </div>
  );
}

/** Closes the popover on a press outside it and its button, and on Escape. */
function useOutsideClose(store: AppStore, open: boolean, inside: RefObject<HTMLElement>[]): void {
  useEffect(() => {
    if (!open) return;
    const press = (e: Event) => {
      const target = e.target as Node | null;
      if (target && inside.some((r) => r.current?.contains(target))) return;
      closeAiHub(store);
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeAiHub(store);
    };
    document.addEventListener('mousedown', press);
    document.addEventListener('touchstart', press);
    document.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', press);
      document.removeEventListener('touchstart', press);
      document.removeEventListener('keydown', key);
    };
  }, [store, open, inside]);
}

/** The toolbar's AI button and its popover: AI search, classification, the index and its folders. */
export function AiHub() {
  const t = useT();
  const store = useAppStore();
  const open = useAppState((s) => s.aiHubOpen);
  const building = useAppState((s) => s.indexBuilding);
  const ready = useAppState((s) => aiReadyOf(s.indexStatus));
  const button = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const refs = useRef([button, popover]).current;
  useOutsideClose(store, open, refs);
  const mark: Mark = building ? 'busy' : ready ? 'ready' : '';
  return (
    <div className="zq-ai-hub-anchor">
      <button
        ref={button}
        type="button"
        className={open ? 'zq-ai-expand open' : 'zq-ai-expand'}
        data-action="ai-hub"
        title={t('aiHubTitle')}
        aria-label={t('aiHubTitle')}
        aria-expanded={open}
        onClick={() => toggleAiHub(store)}
      >
        <Svg size={16} strokeWidth={1.8}>
          <path d="M12 3l1.8 4.7L18.5 9.5l-4.7 1.8L12 16l-1.8-4.7L5.5 9.5l4.7-1.8z" />
          <path d="M19 15l.8 2.2L22 18l-2.2.8L19 21l-.8-2.2L16 18l2.2-.8z" />
        </Svg>
        <span className="zq-ai-expand-label">{t('aiHubTitle')}</span>
        <span className={`zq-ai-expand-dot ${mark}`.trim()} />
      </button>
      {open && (
        <div ref={popover} className="zq-ai-hub" role="dialog" aria-label={t('aiHubTitle')} data-ai-hub="">
          <div className="zq-ai-hub-title">{t('aiHubTitle')}</div>
          <SearchCard store={store} />
          <ClassifyCard store={store} />
          <IndexCard store={store} />
          <RootsList store={store} />
        </div>
      )}
    </div>
  );
}
