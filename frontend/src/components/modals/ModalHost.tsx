import type { ComponentType } from 'react';
import { closeModal, useAppState, useAppStore, useT, type ModalKey } from '../../lib/state';
import type { TextKey } from '../../lib/i18n';

/** Dialogs of the modal switch by key; each screen registers its own. */
export const MODAL_DIALOGS: Partial<Record<ModalKey, ComponentType>> = {};

/** Titles for dialogs whose screen is not there yet. */
const TITLES: Partial<Record<ModalKey, TextKey>> = {
  trash: 'trashTitle',
  'new-folder': 'newFolder',
  'delete-confirm': 'confirmDeleteTitle',
  'zip-decrypt': 'zipDecryptTitle',
  'enc-zip': 'encZipTitle',
  hash: 'fileHash',
  settings: 'settings',
  'update-available': 'updateAvailableTitle',
  onboarding: 'welcomeTitle',
  'mobile-intro': 'introMobileTitle',
  'ai-search-model-download': 'aiSearchSetup',
  'ai-search-index-build': 'buildIndex',
  'index-log': 'indexLogTitle',
  'ai-strategy': 'chooseMethod',
  'classify-move-confirm': 'confirmMoveFiles',
};

function PendingDialog({ modal }: { modal: ModalKey }) {
  const t = useT();
  const store = useAppStore();
  const title = TITLES[modal];
  return (
    <div className="zq-modal" role="dialog" aria-label={title ? t(title) : modal} onClick={(e) => e.stopPropagation()}>
      <button type="button" className="zq-modal-close" aria-label={t('close')} onClick={() => closeModal(store)}>
        ✕
      </button>
      <div className="zq-modal-title">{title ? t(title) : modal}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
      </div>
    </div>
  );
}

/**
 * The one open dialog of the modal switch over a dimmed backdrop that closes it.
 * What the user types is the dialog's own state: a dialog opened for another entry
 * is a new one and starts empty.
 */
export function ModalHost() {
  const store = useAppStore();
  const modal = useAppState((s) => s.modal);
  const target = useAppState((s) => s.modalTarget?.path ?? '');
  if (modal === null) return null;
  const Dialog = MODAL_DIALOGS[modal];
  return (
    <div className="zq-modal-overlay" onClick={() => closeModal(store)}>
      {Dialog ? <Dialog key={target} /> : <PendingDialog modal={modal} />}
    </div>
  );
}
