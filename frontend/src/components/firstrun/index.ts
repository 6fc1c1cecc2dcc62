import { MODAL_DIALOGS } from '../modals/ModalHost';
import { MobileIntroDialog } from '../mobile/MobileIntroDialog';
import { SettingsDialog } from '../mobile/SettingsDialog';
import { OnboardingDialog } from './OnboardingDialog';
import { UpdateDialog } from './UpdateDialog';

MODAL_DIALOGS.onboarding = OnboardingDialog;
MODAL_DIALOGS['update-available'] = UpdateDialog;
MODAL_DIALOGS['mobile-intro'] = MobileIntroDialog;
MODAL_DIALOGS.settings = SettingsDialog;

export { OnboardingDialog, UpdateDialog, MobileIntroDialog, SettingsDialog };
