import { MODAL_DIALOGS } from '../modals/ModalHost';
import { EncZipDialog } from './EncZipDialog';
import { DeleteConfirmDialog, HashDialog, NewFolderDialog, ZipDecryptDialog } from './EntryDialogs';
import { TrashDialog } from './TrashDialog';

export { BatchBar } from './BatchBar';
export { MultiDeleteConfirm, SingleDeleteConfirm } from './DeleteOverlays';
export { useEncZipProgress } from './useEncZipProgress';

MODAL_DIALOGS['new-folder'] = NewFolderDialog;
MODAL_DIALOGS['delete-confirm'] = DeleteConfirmDialog;
MODAL_DIALOGS['zip-decrypt'] = ZipDecryptDialog;
MODAL_DIALOGS['enc-zip'] = EncZipDialog;
MODAL_DIALOGS.hash = HashDialog;
MODAL_DIALOGS.trash = TrashDialog;
