export { ClassifyScreen } from './ClassifyScreen';
export { StrategyDialog } from './StrategyDialog';
export { MoveConfirmDialog } from './MoveConfirmDialog';
