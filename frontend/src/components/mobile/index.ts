export { BottomNav } from './BottomNav';
export { MobileSheets } from './MobileSheets';
export { chooseLanguageAndReload } from './SettingsDialog';
