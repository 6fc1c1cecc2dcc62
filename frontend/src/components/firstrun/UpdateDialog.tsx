import { closeModal, installUpdate, useAppState, useAppStore, useT } from '../../lib/state';
import { ProgressBar } from '../common/ProgressBar';

/** The offered version, its notes, and the install with its progress. */
export function UpdateDialog() {
  const t = useT();
  const store = useAppStore();
  const offer = useAppState((s) => s.updateOffer);
  const installing = useAppState((s) => s.updateInstalling);
  const percent = useAppState((s) => s.updatePercent);
  if (!offer) return null;
  return (
    <div
      className="zq-modal"
      role="dialog"
      aria-label={t('updateAvailableTitle')}
      data-dialog="update-available"
      onClick={(e) => e.stopPropagation()}
    >
      {!installing && (
        <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={() => closeModal(store)}>
          ✕
        </button>
      )}
      <div className="zq-modal-title">{t('updateAvailableTitle')}</div>
      <div className="zq-modal-text">{t('updateAvailableBody', { version: offer.version })}</div>
      {offer.body !== '' && <div className="zq-release-notes">{offer.body}</div>}
      {installing && (
        <div className="zq-progress" data-region="update-progress">
          <ProgressBar percent={percent} />
          <div className="zq-progress-text">{`${t('updateDownloading')} ${percent}%`}</div>
        </div>
      )}
      <div className="zq-modal-btns">
        {!installing && (
          <button type="button" className="zq-btn" data-action="later" onClick={() => closeModal(store)}>
            {t('updateLater')}
          </button>
        )}
        <button
          type="button"
          className="zq-btn primary"
          data-action="install"
          disabled={installing}
          onClick={() => void installUpdate(store)}
        >
          {installing ? t('updateDownloading') : t('updateNow')}
        </button>
      </div>
    </div>
  );
}
