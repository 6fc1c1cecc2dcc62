import { ONBOARDING_STEPS, closeModal, finishOnboarding, setOnboardingStep, useAppState, useAppStore, useT } from '../../lib/state';
import type { TextKey } from '../../lib/i18n';

const FEATURES: [string, TextKey][] = [
  ['📁', 'featureBrowse'],
  ['🔍', 'featureSearch'],
  ['🗑️', 'featureTrash'],
  ['⌨️', 'featureKeyboard'],
  ['🖱️', 'featureDrag'],
];

function StepBody({ step }: { step: number }) {
  const t = useT();
  if (step === 0) {
    return (
      <div className="zq-onboarding-hero">
        <div className="zq-onboarding-icon">📁</div>
        <div className="zq-onboarding-title">{t('welcomeTitle')}</div>
        <div className="zq-onboarding-desc">
          {t('welcomeDesc')}
          <br />
          {t('noAdSubTrack')}
        </div>
      </div>
    );
  }
  if (step === 1) {
    return (
      <>
        <div className="zq-modal-title">{t('coreFeatures')}</div>
        <div className="zq-onboarding-features">
          {FEATURES.map(([icon, key]) => (
            <div key={key} className="zq-onboarding-feature">
              <span className="zq-onboarding-feature-icon" aria-hidden="true">
                {icon}
              </span>
              <span>{t(key)}</span>
            </div>
          ))}
        </div>
      </>
    );
  }
  return (
    <div className="zq-onboarding-hero">
      <div className="zq-onboarding-icon">🎉</div>
      <div className="zq-onboarding-title">{t('readyTitle')}</div>
    </div>
  );
}

/** The first-run wizard: welcome, the main features, ready. */
export function OnboardingDialog() {
  const t = useT();
  const store = useAppStore();
  const step = useAppState((s) => s.onboardingStep);
  const last = step >= ONBOARDING_STEPS - 1;
  return (
    <div
      className="zq-modal"
      role="dialog"
      aria-label={t('welcomeTitle')}
      data-dialog="onboarding"
      data-step={step}
      onClick={(e) => e.stopPropagation()}
    >
      <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={() => closeModal(store)}>
        ✕
      </button>
      <StepBody step={step} />
      <div className="zq-modal-btns">
        {step > 0 && (
          <button type="button" className="zq-btn" data-action="prev" onClick={() => setOnboardingStep(store, step - 1)}>
            {t('prevStep')}
          </button>
        )}
        {last ? (
          <button type="button" className="zq-btn primary" data-action="start" onClick={() => void finishOnboarding(store)}>
            {t('startUse')}
          </button>
        ) : (
          <button type="button" className="zq-btn primary" data-action="next" onClick={() => setOnboardingStep(store, step + 1)}>
            {t('nextStep')}
          </button>
        )}
      </div>
    </div>
  );
}
