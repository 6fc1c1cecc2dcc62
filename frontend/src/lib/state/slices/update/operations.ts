import { restartApp } from '../../../api';
import { t } from '../../../i18n';
import { checkForUpdate, downloadAndInstall, newDownloadTally, percentAfter, type UpdateOffer } from '../../../update';
import type { AppStore } from '../../appStore';
import { openModal, showToast } from '../../page/operations';

/**
 * Asks the updater once: an offer is kept, and its dialog opens only when no other
 * dialog is open at that moment. A failed check is silent.
 */
export async function checkUpdateOnce(store: AppStore): Promise<void> {
  let offer: UpdateOffer | null;
  try {
    offer = await checkForUpdate();
  } catch {
    return;
  }
  if (!offer) return;
  store.set({ updateOffer: offer });
  if (store.get().modal === null) openModal(store, 'update-available');
}

/**
 * Downloads and installs the offer with its progress in `updatePercent`, then
 * restarts the application. A failure of any step is shown and ends the install,
 * so that it can be started again from the dialog.
 */
export async function installUpdate(store: AppStore): Promise<void> {
  const { updateOffer: offer, updateInstalling } = store.get();
  if (!offer || updateInstalling) return;
  store.set({ updateInstalling: true, updatePercent: 0 });
  const tally = newDownloadTally();
  try {
    await downloadAndInstall(offer, (notice) => {
      const percent = percentAfter(tally, notice);
      if (percent !== null) store.set({ updatePercent: percent });
    });
    // An ended install is complete, even when its finish notice is still on the way.
    store.set({ updatePercent: 100 });
    await restartApp();
  } catch (e) {
    store.set({ updateInstalling: false });
    showToast(store, t('updateFailed', { error: e instanceof Error ? e.message : String(e) }));
  }
}
