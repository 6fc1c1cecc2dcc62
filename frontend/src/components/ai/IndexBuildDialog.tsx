import { closeModal, useAppState, useAppStore, useT, cancelIndexBuild } from '../../lib/state';
import { ModalFrame } from '../fileops/ModalFrame';
import { ProgressBar } from '../common/ProgressBar';

/** The running build's progress; closing it in any way leaves the build running. */
export function IndexBuildDialog() {
  const t = useT();
  const store = useAppStore();
  const building = useAppState((s) => s.indexBuilding);
  const percent = useAppState((s) => s.indexProgressPercent);
  const text = useAppState((s) => s.indexProgressText);
  const cancelling = useAppState((s) => s.indexCancelling);
  return (
    <ModalFrame title={t('buildIndex')} name="index-build">
      <div className="zq-modal-text">{t('buildIndexDesc')}</div>
      {building && (
        <div className="zq-semantic-progress" data-build-progress="">
          <ProgressBar percent={percent} />
          <div className="zq-progress-text">{text}</div>
        </div>
      )}
      <div className="zq-modal-btns">
        {building && (
          <button
            type="button"
            className="zq-btn danger"
            data-action="stop-build"
            disabled={cancelling}
            onClick={() => void cancelIndexBuild(store)}
          >
            {t('indexBuildStop')}
          </button>
        )}
        {building && (
          <button type="button" className="zq-btn" data-action="background" onClick={() => closeModal(store)}>
            {t('aiSearchBackground')}
          </button>
        )}
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
      </div>
    </ModalFrame>
  );
}
