export { BatchBar } from './BatchBar';
export { MultiDeleteConfirm, SingleDeleteConfirm } from './DeleteOverlays';
export { useEncZipProgress } from './useEncZipProgress';
export { EncZipDialog } from './EncZipDialog';
export { DeleteConfirmDialog, HashDialog, NewFolderDialog, ZipDecryptDialog } from './EntryDialogs';
export { TrashDialog } from './TrashDialog';
