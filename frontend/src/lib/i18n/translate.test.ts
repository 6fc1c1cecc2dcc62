import { afterEach, describe, expect, it } from 'vitest';
import { getUiLanguage } from '../language';
import {
  LEGACY_STORAGE_KEY,
  LOCALES,
  STORAGE_KEY,
  currentLocale,
  fillPlaceholders,
  initLocale,
  localeOfTag,
  setLocale,
  translate,
  type KeyValueStore,
} from './index';
import { en } from './tables/en';
import { plurals } from './tables/plurals';
import { zh } from './tables/zh';

/** Local storage in memory; `broken` makes every access throw, as a blocked storage does. */
function memoryStorage(initial: Record<string, string> = {}, broken = false) {
  const data = new Map(Object.entries(initial));
  const storage: KeyValueStore = {
    getItem(key) {
      if (broken) throw new Error('SecurityError');
      return data.has(key) ? data.get(key)! : null;
    },
    setItem(key, value) {
      if (broken) throw new Error('QuotaExceededError');
      data.set(key, value);
    },
  };
  return { storage, data };
}

const noOsLocale = async () => null;

describe('translate', () => {
  afterEach(() => setLocale('en', null));

  it('gives the text of the current language', () => {
    setLocale('zh', null);
    expect(translate('sectionLocations')).toBe('位置');
    setLocale('en', null);
    expect(translate('sectionLocations')).toBe('Locations');
    setLocale('de', null);
    expect(translate('sectionLocations')).toBe('Orte');
  });

  it.each([
    ['es', 'zipWrongPass', 'Wrong password — decryption failed'],
    ['fr', 'zipDecryptTitle', 'Decrypt Archive'],
    ['ja', 'previewTitle', 'Preview: {name}'],
    ['ko', 'previewTitle', 'Preview: {name}'],
  ])('in %s an untranslated key (%s) shows the English text', (code, key, text) => {
    setLocale(code as 'es', null);
    expect(translate(key)).toBe(text);
  });

  it('shows a key that no table has as the key itself', () => {
    for (const code of LOCALES) {
      setLocale(code, null);
      expect(translate('noSuchKey')).toBe('noSuchKey');
    }
  });

  it('fills placeholders, every occurrence, numbers in plain decimal', () => {
    expect(translate('movedCount', { count: 3 })).toBe('Moved 3 items');
    expect(fillPlaceholders('{name} and {name}', { name: 'a.txt' })).toBe('a.txt and a.txt');
    expect(fillPlaceholders('{done}/{total}', { done: 1500, total: 0.5 })).toBe('1500/0.5');
  });

  it('leaves placeholders without a parameter, and applies parameters in order', () => {
    expect(translate('encZipProgress', { done: 2 })).toBe('Packing 2/{total}…');
    // the first parameter's value may bring a placeholder that the next one fills
    expect(fillPlaceholders('{a}', { a: '{b}', b: 'x' })).toBe('x');
    expect(fillPlaceholders('{a}', { b: 'x', a: '{b}' })).toBe('{b}');
  });

  it('keeps file names with braces and markup characters as they are', () => {
    expect(translate('deletedName', { name: '<b>{count}</b>.txt' })).toBe('Deleted: <b>{count}</b>.txt');
  });

  it('sets the language of dates with the interface language', () => {
    setLocale('zh', null);
    expect(getUiLanguage()).toBe('zh');
  });
});

describe('localeOfTag', () => {
  it.each([
    ['zh-Hant-TW', 'zh'],
    ['zh-TW', 'zh'],
    ['ZH_cn', 'zh'],
    ['ja-JP', 'ja'],
    ['de', 'de'],
    ['es-419', 'es'],
    ['fr-CA', 'fr'],
    ['ko-KR', 'ko'],
    ['en-GB', 'en'],
    ['nl-NL', 'en'],
    ['pt-BR', 'en'],
    ['', 'en'],
  ])('%s → %s', (tag, code) => {
    expect(localeOfTag(tag)).toBe(code);
  });

  it('treats no tag as English', () => {
    expect(localeOfTag(null)).toBe('en');
    expect(localeOfTag(undefined)).toBe('en');
  });
});

describe('initLocale', () => {
  afterEach(() => setLocale('en', null));

  it('uses a stored choice and does not ask the system', async () => {
    const { storage } = memoryStorage({ [STORAGE_KEY]: 'fr' });
    let asked = false;
    const code = await initLocale({ storage, browserLanguage: 'de-DE', osLocale: async () => ((asked = true), 'ja') });
    expect(code).toBe('fr');
    expect(currentLocale()).toBe('fr');
    expect(asked).toBe(false);
  });

  it('takes over a valid choice under the earlier key and stores it under the new one', async () => {
    const { storage, data } = memoryStorage({ [LEGACY_STORAGE_KEY]: 'ja' });
    expect(await initLocale({ storage, browserLanguage: 'en-US', osLocale: noOsLocale })).toBe('ja');
    expect(data.get(STORAGE_KEY)).toBe('ja');
  });

  it('ignores an invalid earlier choice; with no system locale the browser decides and nothing is stored', async () => {
    const { storage, data } = memoryStorage({ [LEGACY_STORAGE_KEY]: 'xx' });
    expect(await initLocale({ storage, browserLanguage: 'ko-KR', osLocale: noOsLocale })).toBe('ko');
    expect(data.has(STORAGE_KEY)).toBe(false);
  });

  it('does not read the earlier key when the stored value is not a language', async () => {
    const { storage } = memoryStorage({ [STORAGE_KEY]: 'klingon', [LEGACY_STORAGE_KEY]: 'ja' });
    expect(await initLocale({ storage, browserLanguage: 'en', osLocale: async () => 'de-AT' })).toBe('de');
  });

  it.each([
    ['zh-Hant-TW', 'zh'],
    ['en-GB', 'en'],
    ['nl-NL', 'en'],
  ])('with nothing stored, the system locale %s starts the page in %s, without storing it', async (tag, code) => {
    const { storage, data } = memoryStorage();
    expect(await initLocale({ storage, browserLanguage: 'fr-FR', osLocale: async () => tag })).toBe(code);
    expect(data.size).toBe(0);
  });

  it.each([
    ['fails', () => Promise.reject('Command get_os_locale is not implemented yet')],
    ['answers null', async () => null],
    ['answers an empty text', async () => ''],
    ['answers something else', async () => 42 as unknown as string],
  ])('falls back to the browser language when the system locale %s', async (_label, osLocale) => {
    const { storage } = memoryStorage();
    expect(await initLocale({ storage, browserLanguage: 'es-MX', osLocale })).toBe('es');
  });

  it('goes on with the system locale when local storage cannot be read', async () => {
    const { storage } = memoryStorage({}, true);
    expect(await initLocale({ storage, browserLanguage: 'en', osLocale: async () => 'ja_JP.UTF-8' })).toBe('ja');
  });

  it('uses a valid earlier choice even when it cannot be copied', async () => {
    const data = new Map([[LEGACY_STORAGE_KEY, 'de']]);
    const storage: KeyValueStore = {
      getItem: (k) => data.get(k) ?? null,
      setItem: () => {
        throw new Error('read-only');
      },
    };
    expect(await initLocale({ storage, browserLanguage: 'en', osLocale: noOsLocale })).toBe('de');
  });

  it('setLocale remembers the choice and ignores a storage that refuses', () => {
    const { storage, data } = memoryStorage();
    setLocale('ko', storage);
    expect(data.get(STORAGE_KEY)).toBe('ko');
    const broken = memoryStorage({}, true).storage;
    expect(() => setLocale('zh', broken)).not.toThrow();
    expect(currentLocale()).toBe('zh');
  });
});

describe('text tables', () => {
  it('Chinese and English have the same keys (the 421 of the vocabulary and a few more), none empty', () => {
    const enKeys = Object.keys(en).sort();
    expect(Object.keys(zh).sort()).toEqual(enKeys);
    expect(enKeys.length).toBeGreaterThanOrEqual(421);
    for (const key of enKeys) {
      expect(en[key as keyof typeof en], key).not.toBe('');
      expect(zh[key as keyof typeof zh], key).not.toBe('');
    }
  });
});

describe('counted texts', () => {
  afterEach(() => setLocale('en', null));

  it.each([
    ['fr', 'scanCompleteFound', 1, 'Analyse terminée : 1 groupe de doublons trouvé'],
    ['fr', 'scanCompleteFound', 0, 'Analyse terminée : 0 groupe de doublons trouvé'],
    ['fr', 'scanCompleteFound', 3, 'Analyse terminée : 3 groupes de doublons trouvés'],
    ['fr', 'deletedCount', 2, '2 fichiers supprimés'],
    ['en', 'scanCompleteFound', 1, 'Scan complete: found 1 duplicate group'],
    ['en', 'scanCompleteFound', 0, 'Scan complete: found 0 duplicate groups'],
    ['en', 'deletedCount', 1, 'Deleted 1 file'],
    ['de', 'filesIndexed', 1, '1 Datei indiziert'],
    ['de', 'filesIndexed', 0, '0 Dateien indiziert'],
    ['es', 'movedCount', 1, '1 elemento movido'],
    ['es', 'scanCompleteFound', 1, 'Análisis completado: 1 grupo de duplicados encontrado'],
    // Spanish shows the English text of this key, in the English form
    ['es', 'copiedFiles', 1, 'Copied 1 file'],
    ['ja', 'deletedCount', 1, '1 個のファイルを削除しました'],
  ] as const)('%s %s with %d', (locale, key, count, expected) => {
    setLocale(locale, null);
    expect(translate(key, { count })).toBe(expected);
  });

  it('reads {n} as the count, and every form keeps the placeholders of its English text', () => {
    setLocale('fr', null);
    expect(translate('dupGroupsSkipped', { n: 1 })).toBe('1 groupe sans fichier conservé a été entièrement ignoré');
    const marks = (text: string) => [...text.matchAll(/\{\w+\}/g)].map((m) => m[0]).sort();
    for (const forms of Object.values(plurals)) {
      for (const [key, byRule] of Object.entries(forms)) {
        for (const text of Object.values(byRule)) expect(marks(text), key).toEqual(marks(en[key as keyof typeof en]));
      }
    }
  });
});
