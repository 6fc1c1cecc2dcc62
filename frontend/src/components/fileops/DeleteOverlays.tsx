import type { ReactNode } from 'react';
import { formatSize } from '../../lib/format';
import {
  useAppState,
  useAppStore,
  useT,
  closeMultiDelete,
  closeSingleDelete,
  confirmMultiDelete,
  confirmSingleDelete,
} from '../../lib/state';

function Overlay({ name, onClose, onConfirm, children }: { name: string; onClose(): void; onConfirm(): void; children: ReactNode }) {
  const t = useT();
  const title = `⚠️ ${t('confirmDeleteTitle')}`;
  return (
    <div className="zq-modal-overlay" onClick={onClose}>
      <div className="zq-modal zq-modal-sm" role="dialog" aria-label={title} data-dialog={name} onClick={(e) => e.stopPropagation()}>
        <div className="zq-modal-title">{title}</div>
        {children}
        <div className="zq-modal-btns">
          <button type="button" className="zq-btn" onClick={onClose}>
            {t('cancel')}
          </button>
          <button type="button" className="zq-btn danger" data-action="confirm-delete" onClick={onConfirm}>
            {t('confirmDelete')}
          </button>
        </div>
      </div>
    </div>
  );
}

/** Asks before several paths go to the trash. */
export function MultiDeleteConfirm() {
  const t = useT();
  const store = useAppStore();
  const confirm = useAppState((s) => s.multiDeleteConfirm);
  if (!confirm) return null;
  return (
    <Overlay name="multi-delete" onClose={() => closeMultiDelete(store)} onConfirm={() => void confirmMultiDelete(store)}>
      <div className="zq-modal-text">
        {t('confirmDeleteMulti', { count: confirm.count })}
        {confirm.space > 0 && (
          <div>
            <b>
              {t('estimatedFree')}: {formatSize(confirm.space)}
            </b>
          </div>
        )}
        <br />
        <small className="zq-muted">{t('recoverableHint')}</small>
      </div>
    </Overlay>
  );
}

/** Asks before one file offered by another screen goes to the trash. */
export function SingleDeleteConfirm() {
  const t = useT();
  const store = useAppStore();
  const confirm = useAppState((s) => s.singleDeleteConfirm);
  if (!confirm) return null;
  return (
    <Overlay name="single-delete" onClose={() => closeSingleDelete(store)} onConfirm={() => void confirmSingleDelete(store)}>
      <div className="zq-modal-text">
        {t('confirmDeleteSingle', { name: confirm.name })}
        <br />
        <small className="zq-muted">{confirm.path}</small>
      </div>
    </Overlay>
  );
}
