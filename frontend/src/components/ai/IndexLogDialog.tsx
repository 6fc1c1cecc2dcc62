import { closeModal, useAppState, useAppStore, useT, readIndexLog } from '../../lib/state';
import { ModalFrame } from '../fileops/ModalFrame';

/** The current folder's build log as plain text. */
export function IndexLogDialog() {
  const t = useT();
  const store = useAppStore();
  const text = useAppState((s) => s.indexLogText);
  return (
    <ModalFrame title={t('indexLogTitle')} name="index-log">
      {text === '' ? <div className="zq-modal-text">{t('noLog')}</div> : <pre className="zq-index-log">{text}</pre>}
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" data-action="refresh-log" onClick={() => void readIndexLog(store)}>
          {t('refresh')}
        </button>
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
      </div>
    </ModalFrame>
  );
}
