import { formatSize } from '../../lib/format';
import { closeModal, modelReady, openModal, useAppState, useAppStore, useT, buildIndexHere, startModelDownload } from '../../lib/state';
import { ModalFrame } from '../fileops/ModalFrame';
import { ProgressBar } from '../common/ProgressBar';

function FileLine({ done, name, size }: { done: boolean | null; name: string; size: number | null }) {
  const t = useT();
  return (
    <div className="zq-semantic-status-item">
      <span>{done ? '✅' : '⬜'}</span>
      <span>
        {name} ({size === null ? t('modelNotDownloaded') : formatSize(size)})
      </span>
    </div>
  );
}

/** The model's two files, the download's progress, and the way on to the build. */
export function ModelDownloadDialog() {
  const t = useT();
  const store = useAppStore();
  const status = useAppState((s) => s.indexStatus);
  const downloading = useAppState((s) => s.modelDownloading);
  const percent = useAppState((s) => s.modelDownloadPercent);
  const file = useAppState((s) => s.modelDownloadFile);
  const source = useAppState((s) => s.modelDownloadSource);
  const ready = modelReady(status);
  const buildHere = () => {
    openModal(store, 'ai-search-index-build');
    void buildIndexHere(store);
  };
  return (
    <ModalFrame title={t('aiSearchSetup')} name="model-download">
      <div className="zq-modal-text">{t('aiSearchDesc')}</div>
      <div className="zq-semantic-status">
        <FileLine done={status?.model_downloaded ?? null} name={t('modelName')} size={status ? status.model_size : null} />
        <FileLine done={status?.tokenizer_downloaded ?? null} name={t('tokenizerName')} size={status ? status.tokenizer_size : null} />
      </div>
      {downloading && (
        <div className="zq-semantic-progress" data-download-progress="">
          <ProgressBar percent={percent} />
          <div className="zq-progress-text">{t(file === 'tokenizer' ? 'downloadingTokenizer' : 'downloadingModel', { pct: percent })}</div>
          {source !== '' && (
            <div className="zq-progress-source">
              {t('downloadSource')}: {source}
            </div>
          )}
        </div>
      )}
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {ready ? t('close') : t('cancel')}
        </button>
        {!downloading && ready ? (
          <button type="button" className="zq-btn primary" data-action="build-index" onClick={buildHere}>
            {t('buildIndex')}
          </button>
        ) : (
          <button
            type="button"
            className="zq-btn primary"
            data-action="download-model"
            disabled={downloading}
            onClick={() => void startModelDownload(store)}
          >
            {downloading ? t('downloading') : t('downloadModel')}
          </button>
        )}
      </div>
    </ModalFrame>
  );
}
