import { formatSize } from '../../lib/format';
import { useT } from '../../lib/state';

export interface TrashRequest {
  paths: string[];
  /** The one file's name, for a single-file confirmation. */
  name?: string;
  space?: number;
}

/** Asks before moving files to the trash: one file by name, several by count and space. */
export function TrashConfirm({ request, onConfirm, onCancel }: { request: TrashRequest; onConfirm: () => void; onCancel: () => void }) {
  const t = useT();
  const text = request.name !== undefined
    ? t('confirmDeleteSingle', { name: request.name })
    : t('confirmDeleteMulti', { count: request.paths.length });
  return (
    <div className="zq-trash-confirm" role="alertdialog" aria-label={t('confirmDeleteTitle')} data-trash-confirm="">
      <strong>{t('confirmDeleteTitle')}</strong>
      <span>
        {text}
        {request.space !== undefined && ` (${formatSize(request.space)})`} {t('recoverableHint')}
      </span>
      <button type="button" className="zq-btn zq-btn-danger" data-action="confirm-trash" onClick={onConfirm}>
        {t('moveToTrash')}
      </button>
      <button type="button" className="zq-btn" onClick={onCancel}>
        {t('cancel')}
      </button>
    </div>
  );
}
