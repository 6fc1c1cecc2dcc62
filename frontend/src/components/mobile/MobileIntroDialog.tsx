import { acknowledgeMobileIntro, closeModal, useAppStore, useT } from '../../lib/state';

/** What differs on a mobile device, until its user has acknowledged it once. */
export function MobileIntroDialog() {
  const t = useT();
  const store = useAppStore();
  return (
    <div
      className="zq-modal"
      role="dialog"
      aria-label={t('introMobileTitle')}
      data-dialog="mobile-intro"
      onClick={(e) => e.stopPropagation()}
    >
      <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={() => closeModal(store)}>
        ✕
      </button>
      <div className="zq-onboarding-hero">
        <div className="zq-onboarding-icon">📱</div>
        <div className="zq-onboarding-title">{t('introMobileTitle')}</div>
        <div className="zq-onboarding-desc">{t('introMobileDesc')}</div>
      </div>
      <div className="zq-onboarding-features">
        {(['introMobilePoint1', 'introMobilePoint2', 'introMobilePoint3'] as const).map((key) => (
          <div key={key} className="zq-intro-point">
            {t(key)}
          </div>
        ))}
      </div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn primary" data-action="got-it" onClick={() => void acknowledgeMobileIntro(store)}>
          {t('gotIt')}
        </button>
      </div>
    </div>
  );
}
