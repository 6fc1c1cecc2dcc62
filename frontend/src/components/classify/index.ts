import { MODAL_DIALOGS } from '../modals/ModalHost';
import './hubEntry';
import { MoveConfirmDialog } from './MoveConfirmDialog';
import { StrategyDialog } from './StrategyDialog';

export { ClassifyScreen } from './ClassifyScreen';
export { StrategyDialog } from './StrategyDialog';
export { MoveConfirmDialog } from './MoveConfirmDialog';

MODAL_DIALOGS['ai-strategy'] = StrategyDialog;
MODAL_DIALOGS['classify-move-confirm'] = MoveConfirmDialog;
