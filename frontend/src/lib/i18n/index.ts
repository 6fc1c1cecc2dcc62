export { LOCALES, LOCALE_INFO, isLocale, localeOfTag, type Locale, type LocaleInfo } from './locales';
export {
  LEGACY_STORAGE_KEY,
  STORAGE_KEY,
  currentLocale,
  fillPlaceholders,
  initLocale,
  setLocale,
  t,
  translate,
  type KeyValueStore,
  type LocaleSources,
  type TextParams,
} from './translate';
export type { TextKey } from './tables/en';
