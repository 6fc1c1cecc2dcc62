import { callCommand } from '../../api';
import type { AppStore } from '../appState';
import { openModal } from './dialogs';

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

async function exists(path: string): Promise<boolean> {
  try {
    await callCommand('get_file_info', { path });
    return true;
  } catch {
    return false;
  }
}

/**
 * Start-up's last steps: the onboarding opens while its marker is missing; on a
 * mobile device the mobile introduction, while its marker is missing, replaces it.
 */
export async function openFirstRunDialogs(store: AppStore, home: string, mobileDevice: boolean): Promise<void> {
  if (!(await exists(home + ONBOARDING_MARKER))) {
    store.set({ onboardingStep: 0 });
    openModal(store, 'onboarding');
  }
  if (mobileDevice && !(await exists(home + MOBILE_INTRO_MARKER))) openModal(store, 'mobile-intro');
}

/** Makes the config folder, then the marker in it; failures only mean the dialog shows again. */
async function createMarker(home: string, marker: string): Promise<void> {
  try {
    await callCommand('create_dir', { path: home + CONFIG_DIR });
    await callCommand('create_dir', { path: home + marker });
  } catch {
    // the dialog shows again at the next start
  }
}

export function setOnboardingStep(store: AppStore, step: number): void {
  store.set({ onboardingStep: Math.max(0, Math.min(ONBOARDING_STEPS - 1, step)) });
}

/** "Get Started": closes the wizard and leaves the marker that keeps it away. */
export async function finishOnboarding(store: AppStore): Promise<void> {
  store.set({ modal: null });
  await createMarker(store.get().homePath, ONBOARDING_MARKER);
}

/** "Got it": closes the mobile introduction and leaves its marker. */
export async function acknowledgeMobileIntro(store: AppStore): Promise<void> {
  store.set({ modal: null });
  await createMarker(store.get().homePath, MOBILE_INTRO_MARKER);
}
