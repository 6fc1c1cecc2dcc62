/** The interface languages, in the order every picker lists them. */
export const LOCALES = ['zh', 'en', 'ja', 'de', 'es', 'fr', 'ko'] as const;

export type Locale = (typeof LOCALES)[number];

export interface LocaleInfo {
  code: Locale;
  name: string;
  flag: string;
}

export const LOCALE_INFO: readonly LocaleInfo[] = [
  { code: 'zh', name: '简体中文', flag: '🇨🇳' },
  { code: 'en', name: 'English', flag: '🇺🇸' },
  { code: 'ja', name: '日本語', flag: '🇯🇵' },
  { code: 'de', name: 'Deutsch', flag: '🇩🇪' },
  { code: 'es', name: 'Español', flag: '🇪🇸' },
  { code: 'fr', name: 'Français', flag: '🇫🇷' },
  { code: 'ko', name: '한국어', flag: '🇰🇷' },
];

export function isLocale(value: unknown): value is Locale {
  return typeof value === 'string' && (LOCALES as readonly string[]).includes(value);
}

/** Language of a locale tag: zh-TW → zh, en-GB → en, pt-BR → en; anything unknown or empty → en. */
export function localeOfTag(tag: string | null | undefined): Locale {
  const lower = (tag ?? '').toLowerCase();
  for (const code of ['zh', 'ja', 'de', 'es', 'fr', 'ko'] as const) {
    if (lower.startsWith(code)) return code;
  }
  return 'en';
}

/** The root element's `lang` for an interface language: Chinese is written as in China. */
export function documentLang(code: Locale): string {
  return code === 'zh' ? 'zh-CN' : code;
}
