import { callCommand } from '../../../api';
import type { AppStore } from '../../appStore';
import { CONFIG_DIR, MOBILE_INTRO_MARKER, ONBOARDING_MARKER, ONBOARDING_STEPS } from './state';
import { closeModal, openModal } from '../../page/operations';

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
  closeModal(store);
  await createMarker(store.get().homePath, ONBOARDING_MARKER);
}

/** "Got it": closes the mobile introduction and leaves its marker. */
export async function acknowledgeMobileIntro(store: AppStore): Promise<void> {
  closeModal(store);
  await createMarker(store.get().homePath, MOBILE_INTRO_MARKER);
}
