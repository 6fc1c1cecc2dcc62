import type { ComponentType } from 'react';
import { closeModal, useAppState, useAppStore, type ModalKey } from '../../lib/state';
import { ErrorBoundary } from '../common/ErrorBoundary';

/** Dialogs of the modal switch by key; each screen registers its own. */
export const MODAL_DIALOGS: Partial<Record<ModalKey, ComponentType>> = {};

/**
 * The one open dialog of the modal switch over a dimmed backdrop that closes it.
 * What the user types is the dialog's own state: a dialog opened for another entry
 * is a new one and starts empty. A dialog that throws shows what failed in its place.
 */
export function ModalHost() {
  const store = useAppStore();
  const modal = useAppState((s) => s.modal);
  const target = useAppState((s) => s.modalTarget?.path ?? '');
  const Dialog = modal === null ? undefined : MODAL_DIALOGS[modal];
  if (!Dialog) return null;
  return (
    <div className="zq-modal-overlay" onClick={() => closeModal(store)}>
      <ErrorBoundary key={`${modal}:${target}`} part={modal ?? ''} floating onClose={() => closeModal(store)}>
        <Dialog />
      </ErrorBoundary>
    </div>
  );
}
