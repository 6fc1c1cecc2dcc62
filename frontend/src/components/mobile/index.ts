export { BottomNav } from './BottomNav';
export { MobileSheets } from './MobileSheets';
export { moreSheetOpeners } from './MoreSheet';
export { chooseLanguageAndReload } from './SettingsDialog';
