import { movableCount } from '../../lib/classify';
import { closeModal, useAppState, useAppStore, useT, executePlan } from '../../lib/state';
import { ModalFrame } from '../fileops/ModalFrame';

/** The last word before a move: how many files go into how many category folders. */
export function MoveConfirmDialog() {
  const t = useT();
  const store = useAppStore();
  const plan = useAppState((s) => s.classifyPlan);
  const executing = useAppState((s) => s.classifyExecuting);
  if (plan === null) return null;
  const move = () => {
    closeModal(store);
    void executePlan(store);
  };
  return (
    <ModalFrame title={`📦 ${t('confirmMoveFiles')}`} name="classify-move-confirm">
      <div className="zq-move-warning">{t('moveConfirmWarn')}</div>
      <div className="zq-move-detail" data-move-detail="">
        {t('moveConfirmDetail', { count: movableCount(plan), cats: Object.keys(plan.categories).length })}
      </div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn zq-move-confirm" data-action="confirm-move" disabled={executing} onClick={move}>
          {executing ? t('analyzing') : t('moveConfirmOk')}
        </button>
      </div>
    </ModalFrame>
  );
}
