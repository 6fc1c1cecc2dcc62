import { useState } from 'react';
import { closeModal, useAppState, useAppStore, useT, copyHash, createFolder, decryptArchive, deleteEntry } from '../../lib/state';
import { ModalFrame } from './ModalFrame';
import { PassphraseField } from './PassphraseField';

/** The toolbar's New: a name for a folder in the current one. */
export function NewFolderDialog() {
  const t = useT();
  const store = useAppStore();
  const [name, setName] = useState('');
  const create = () => void createFolder(store, name).then((made) => made && setName(''));
  return (
    <ModalFrame title={t('newFolder')} name="new-folder">
      <input
        className="zq-modal-input"
        autoFocus
        value={name}
        placeholder={t('folderName')}
        aria-label={t('folderName')}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => e.key === 'Enter' && create()}
      />
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn primary" data-action="create" onClick={create}>
          {t('create')}
        </button>
      </div>
    </ModalFrame>
  );
}

/** Delete one entry: to the trash, or permanently at once. */
export function DeleteConfirmDialog() {
  const t = useT();
  const store = useAppStore();
  const entry = useAppState((s) => s.modalTarget);
  if (!entry) return null;
  return (
    <ModalFrame title={t('confirmDeleteTitle')} name="delete-confirm">
      <div className="zq-modal-text">{t('moveToTrashConfirm', { name: entry.name })}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn" data-action="permanent-delete" onClick={() => void deleteEntry(store, entry, true)}>
          {t('permanentDelete')}
        </button>
        <button type="button" className="zq-btn danger" data-action="move-to-trash" onClick={() => void deleteEntry(store, entry, false)}>
          {t('moveToTrash')}
        </button>
      </div>
    </ModalFrame>
  );
}

/** The passphrase of an encrypted archive, sent as typed; the dialog stays open after a failure. */
export function ZipDecryptDialog() {
  const t = useT();
  const store = useAppStore();
  const entry = useAppState((s) => s.modalTarget);
  const [key, setKey] = useState('');
  if (!entry) return null;
  const decrypt = () => void decryptArchive(store, entry, key).then((done) => done && setKey(''));
  return (
    <ModalFrame title={t('zipDecryptTitle')} name="zip-decrypt">
      <div className="zq-modal-text">{t('zipDecryptDesc', { name: entry.name })}</div>
      <PassphraseField value={key} placeholder={t('enterDecryptKey')} onChange={setKey} onEnter={decrypt} />
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn primary" data-action="decrypt" onClick={decrypt}>
          {t('decrypt')}
        </button>
      </div>
    </ModalFrame>
  );
}

/** The BLAKE3 digest of the target file, with Copy. */
export function HashDialog() {
  const t = useT();
  const store = useAppStore();
  const result = useAppState((s) => s.hashResult);
  const entry = useAppState((s) => s.modalTarget);
  if (!result) return null;
  return (
    <ModalFrame title={t('fileHash')} name="hash">
      <div className="zq-modal-text">
        {t('encryptFileInfo', { name: entry?.name ?? '' })}
        <br />
        {t('algorithm')}: {result.algorithm.toUpperCase()}
      </div>
      <div className="zq-hash-box" data-hash>
        {result.hex}
      </div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn primary" onClick={() => void copyHash(store, result.hex)}>
          {t('copy')}
        </button>
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
      </div>
    </ModalFrame>
  );
}
