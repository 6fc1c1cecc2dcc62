export { OnboardingDialog } from './OnboardingDialog';
export { UpdateDialog } from './UpdateDialog';
