import { currentLocale, setLocale, type Locale, type TextKey } from '../../lib/i18n';
import { closeModal, useAppStore, useT } from '../../lib/state';

const LANGUAGES: [Locale, TextKey][] = [
  ['zh', 'languageZh'],
  ['en', 'languageEn'],
  ['ja', 'languageJa'],
  ['de', 'languageDe'],
  ['es', 'languageEs'],
  ['fr', 'languageFr'],
  ['ko', 'languageKo'],
];

/** Stores the choice and loads the page again in that language. */
export function chooseLanguageAndReload(code: Locale, reload: () => void = () => window.location.reload()): void {
  setLocale(code);
  reload();
}

/** The mobile layout's settings: the interface language. */
export function SettingsDialog() {
  const t = useT();
  const store = useAppStore();
  const current = currentLocale();
  return (
    <div
      className="zq-modal zq-modal-sm"
      role="dialog"
      aria-label={t('settings')}
      data-dialog="settings"
      onClick={(e) => e.stopPropagation()}
    >
      <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={() => closeModal(store)}>
        ✕
      </button>
      <div className="zq-modal-title">{t('settings')}</div>
      <div className="zq-modal-text">{t('language')}</div>
      <div className="zq-settings-langs">
        {LANGUAGES.map(([code, label]) => (
          <button
            type="button"
            key={code}
            lang={code}
            className={code === current ? 'zq-btn primary' : 'zq-btn'}
            aria-pressed={code === current}
            onClick={() => chooseLanguageAndReload(code)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
          {t('close')}
        </button>
      </div>
    </div>
  );
}
