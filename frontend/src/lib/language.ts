/** The interface language as far as the shared helpers need it (dates). */
let uiLanguage = 'en';

export function setUiLanguage(code: string): void {
  uiLanguage = code;
}

export function getUiLanguage(): string {
  return uiLanguage;
}

/** Locale of dates and times: Chinese (China) for Chinese, English (US) otherwise. */
export function dateLocale(language: string = uiLanguage): string {
  return language === 'zh' || language.startsWith('zh-') ? 'zh-CN' : 'en-US';
}
