/** Marker folders under the home folder; their existence is the whole record. */
export const CONFIG_DIR = '/.sorvanta/config';
export const ONBOARDING_MARKER = `${CONFIG_DIR}/onboarding_done`;
export const MOBILE_INTRO_MARKER = `${CONFIG_DIR}/mobile_intro_done`;

export const ONBOARDING_STEPS = 3;

/** The onboarding wizard's step, 0 to 2. */
export interface FirstRunState {
  onboardingStep: number;
}

export function initialFirstRunState(): FirstRunState {
  return { onboardingStep: 0 };
}
