import { formatDate, formatSize } from '../../lib/format';
import { closeModal, useAppState, useAppStore, useT, emptyTrash, restoreEntry } from '../../lib/state';
import { ButtonIcon } from '../icons';
import { ModalFrame } from './ModalFrame';

/** The trash: its entries with Restore each, and Empty Trash (no further question). */
export function TrashDialog() {
  const t = useT();
  const store = useAppStore();
  const entries = useAppState((s) => s.trashEntries);
  return (
    <ModalFrame title={t('trashTitle')} name="trash">
      <div className="zq-modal-text">{t('itemCount', { count: entries.length })}</div>
      <div className="zq-trash-list">
        {entries.length === 0 ? (
          <div className="zq-trash-empty">{t('trashEmpty')}</div>
        ) : (
          entries.map((entry) => (
            <div className="zq-trash-row" key={entry.trash_path} data-trash-name={entry.name}>
              <div className="zq-trash-info">
                <div className="zq-trash-name">{entry.name}</div>
                <div className="zq-trash-meta">
                  {formatSize(entry.size)} · {formatDate(entry.deleted_at / 1000)}
                </div>
              </div>
              <button type="button" className="zq-btn" data-action="restore" onClick={() => void restoreEntry(store, entry)}>
                <ButtonIcon name="restore" />
                {t('restore')}
              </button>
            </div>
          ))
        )}
      </div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
        {entries.length > 0 && (
          <button type="button" className="zq-btn danger" data-action="empty-trash" onClick={() => void emptyTrash(store)}>
            {t('emptyTrash')}
          </button>
        )}
      </div>
    </ModalFrame>
  );
}
