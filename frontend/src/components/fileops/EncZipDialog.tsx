import { useState } from 'react';
import { passwordStrength } from '../../lib/fileops/rules';
import { closeModal, useAppState, useAppStore, useT, exportEncrypted } from '../../lib/state';
import type { TextKey } from '../../lib/i18n';
import { ModalFrame } from './ModalFrame';
import { PassphraseField } from './PassphraseField';

const STRENGTH: readonly { key: TextKey; className: string }[] = [
  { key: 'passTooWeakOrShort', className: 'weak' },
  { key: 'strengthMid', className: 'mid' },
  { key: 'strengthStrong', className: 'strong' },
];

/** Packs the target entry, or the selection without one, into an encrypted archive. */
export function EncZipDialog() {
  const t = useT();
  const store = useAppStore();
  const target = useAppState((s) => s.modalTarget);
  const count = useAppState((s) => s.selection.size);
  const [key, setKey] = useState('');
  const strength = passwordStrength(key);
  const confirm = () => {
    if (strength > 0) void exportEncrypted(store, target, key).then((started) => started && setKey(''));
  };
  const level = STRENGTH[strength];
  return (
    <ModalFrame title={t('encZipTitle')} name="enc-zip">
      <div className="zq-modal-text">{target ? t('encZipDesc', { name: target.name }) : t('encZipDescMulti', { count })}</div>
      <PassphraseField value={key} placeholder={t('enterEncryptKey')} onChange={setKey} onEnter={confirm} />
      {key !== '' && level && (
        <div className={`zq-strength ${level.className}`} data-strength={strength}>
          {t(level.key)}
        </div>
      )}
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('cancel')}
        </button>
        <button type="button" className="zq-btn primary" data-action="confirm" disabled={strength === 0} onClick={confirm}>
          {t('confirm')}
        </button>
      </div>
    </ModalFrame>
  );
}
