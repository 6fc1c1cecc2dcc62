import { useState, type ReactNode } from 'react';
import {
  cancelClearAllTags,
  cancelDeleteTag,
  clearAllTags,
  closeNewTagDialog,
  createTag,
  deleteTag,
  useAppState,
  useAppStore,
  useT,
} from '../../lib/state';

interface SmallDialogProps {
  title: string;
  onClose(): void;
  children: ReactNode;
}

/** A small dialog outside the modal switch; the backdrop and ✕ close it. */
function SmallDialog({ title, onClose, children }: SmallDialogProps) {
  const t = useT();
  return (
    <div className="zq-modal-overlay" onClick={onClose}>
      <div className="zq-modal zq-modal-sm" role="dialog" aria-label={title} onClick={(e) => e.stopPropagation()}>
        <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={onClose}>
          ✕
        </button>
        <div className="zq-modal-title">{title}</div>
        {children}
      </div>
    </div>
  );
}

export function NewTagDialog() {
  const open = useAppState((s) => s.newTagOpen);
  return open ? <NewTagForm /> : null;
}

/** The new tag's name is the dialog's own; each opening starts empty. */
function NewTagForm() {
  const t = useT();
  const store = useAppStore();
  const [name, setName] = useState('');
  const close = () => closeNewTagDialog(store);
  return (
    <SmallDialog title={`🏷️ ${t('newTag')}`} onClose={close}>
      <div className="zq-modal-text">{t('newTagName')}</div>
      <input
        className="zq-modal-input"
        autoFocus
        value={name}
        aria-label={t('newTagName')}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') createTag(store, name);
        }}
      />
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={close}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn primary" onClick={() => createTag(store, name)}>
          {t('confirm')}
        </button>
      </div>
    </SmallDialog>
  );
}

export function TagDeleteConfirm() {
  const t = useT();
  const store = useAppStore();
  const label = useAppState((s) => s.tagDeleteConfirm);
  if (label === null) return null;
  const close = () => cancelDeleteTag(store);
  return (
    <SmallDialog title={`⚠️ ${t('tagDelete')}`} onClose={close}>
      <div className="zq-modal-text">{t('tagDeleteConfirm', { name: label })}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={close}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn danger" onClick={() => deleteTag(store, label)}>
          {t('tagDelete')}
        </button>
      </div>
    </SmallDialog>
  );
}

export function ClearAllTagsConfirm() {
  const t = useT();
  const store = useAppStore();
  const open = useAppState((s) => s.clearAllTagsConfirm);
  if (!open) return null;
  const close = () => cancelClearAllTags(store);
  return (
    <SmallDialog title={`⚠️ ${t('clearAllTags')}`} onClose={close}>
      <div className="zq-modal-text">{t('clearAllTagsConfirm')}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={close}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn danger" onClick={() => void clearAllTags(store)}>
          {t('clearAllTags')}
        </button>
      </div>
    </SmallDialog>
  );
}
