import {
  openModal,
  tagPaint,
  useAppState,
  useAppStore,
  useT,
  askDeleteSelection,
  compressSelection,
  moveTo,
  tagSelection,
  toggleBatchTagList,
  closeBatchTagList,
} from '../../lib/state';
import { ButtonIcon } from '../icons';

/** The bar of a multi-selection: tag, encrypted export, move, compress, delete. */
export function BatchBar() {
  const t = useT();
  const store = useAppStore();
  const selection = useAppState((s) => s.selection);
  const selectMode = useAppState((s) => s.selectMode);
  const tags = useAppState((s) => s.tags);
  const tagListOpen = useAppState((s) => s.batchTagListOpen);
  if (!(selection.size > 1 || (selectMode && selection.size > 0))) return null;
  return (
    <div className="zq-batch-bar" data-region="batch-bar" onClick={(e) => e.stopPropagation()}>
      <span className="zq-batch-count">{t('selectedN', { count: selection.size })}</span>
      <div className="zq-batch-tag-wrap">
        <button type="button" className="zq-btn" onClick={() => toggleBatchTagList(store)}>
          🏷️ {t('batchTag')}
        </button>
        {tagListOpen && (
          <div className="zq-batch-tag-menu" role="menu">
            {tags.map((tag) => (
              <button
                type="button"
                key={tag.label}
                style={{ color: tagPaint(tag.color) }}
                onClick={() => void tagSelection(store, tag.label)}
              >
                {tag.label}
              </button>
            ))}
          </div>
        )}
      </div>
      <button
        type="button"
        className="zq-btn"
        data-action="batch-enc-zip"
        title={t('ctxExportEncZip')}
        onClick={() => {
          closeBatchTagList(store);
          openModal(store, 'enc-zip');
        }}
      >
        <ButtonIcon name="encrypt" />
        {t('batchEncZip')}
      </button>
      <button type="button" className="zq-btn" data-action="batch-move" onClick={() => void moveTo(store, [...selection])}>
        {t('moveToBtn')}
      </button>
      <button type="button" className="zq-btn" data-action="batch-compress" onClick={() => void compressSelection(store)}>
        {t('compressBtn')}
      </button>
      <button type="button" className="zq-btn danger" data-action="batch-delete" onClick={() => askDeleteSelection(store)}>
        {t('deleteBtn')}
      </button>
    </div>
  );
}
