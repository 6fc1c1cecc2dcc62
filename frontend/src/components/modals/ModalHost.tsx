import { closeModal, useAppState, useAppStore } from '../../lib/state';
import { DIALOGS } from '../app/dialogs';
import { ErrorBoundary } from '../common/ErrorBoundary';

/**
 * The one open dialog of the modal switch over a dimmed backdrop that closes it.
 * What the user types is the dialog's own state: a dialog opened for another entry
 * is a new one and starts empty. A dialog that throws shows what failed in its place.
 */
export function ModalHost() {
  const store = useAppStore();
  const modal = useAppState((s) => s.modal);
  const target = useAppState((s) => s.modalTarget?.path ?? '');
  const Dialog = modal === null ? undefined : DIALOGS[modal];
  if (!Dialog) return null;
  return (
    <div className="zq-modal-overlay" onClick={() => closeModal(store)}>
      <ErrorBoundary key={`${modal}:${target}`} part={modal ?? ''} floating onClose={() => closeModal(store)}>
        <Dialog />
      </ErrorBoundary>
    </div>
  );
}
