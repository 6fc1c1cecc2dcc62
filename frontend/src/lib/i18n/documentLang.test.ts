// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { initLocale, setLocale } from './index';

describe('the root element', () => {
  afterEach(() => setLocale('en', null));

  it.each([
    ['fr', 'fr'],
    ['en', 'en'],
    ['ja', 'ja'],
    ['ko', 'ko'],
    ['de', 'de'],
    ['es', 'es'],
    ['zh', 'zh-CN'],
  ] as const)('takes the language %s as lang "%s" when it is chosen', (code, lang) => {
    document.documentElement.lang = 'xx';
    setLocale(code, null);
    expect(document.documentElement.lang).toBe(lang);
  });

  it('takes the language found at start-up', async () => {
    document.documentElement.lang = 'zh-CN';
    await initLocale({ storage: null, osLocale: async () => 'fr_FR.UTF-8', browserLanguage: 'en-US' });
    expect(document.documentElement.lang).toBe('fr');
  });
});
