import { setUiLanguage } from '../language';
import { documentLang, isLocale, localeOfTag, type Locale } from './locales';
import { de } from './tables/de';
import { en, type TextKey } from './tables/en';
import { es } from './tables/es';
import { fr } from './tables/fr';
import { ja } from './tables/ja';
import { ko } from './tables/ko';
import { plurals } from './tables/plurals';
import { zh } from './tables/zh';

export type TextParams = Record<string, string | number>;
type Table = Partial<Record<string, string>>;

/** Chinese and English are complete; the other five replace part of the English table. */
const TABLES: Record<Locale, Table> = {
  zh,
  en,
  ja: { ...en, ...ja },
  de: { ...en, ...de },
  es: { ...en, ...es },
  fr: { ...en, ...fr },
  ko: { ...en, ...ko },
};

export const STORAGE_KEY = 'sorvanta-locale';
export const LEGACY_STORAGE_KEY = 'brevane-locale';

function browserLanguage(): string {
  return typeof navigator !== 'undefined' ? (navigator.language ?? '') : '';
}

let current: Locale = localeOfTag(browserLanguage());
setUiLanguage(current);

export function currentLocale(): Locale {
  return current;
}

/** The interface language, also on the root element so that fonts and quotes follow it. */
function makeCurrent(code: Locale): void {
  current = code;
  setUiLanguage(code);
  if (typeof document !== 'undefined') document.documentElement.lang = documentLang(code);
}

/**
 * Replaces "{name}" by each parameter in turn, every occurrence; placeholders
 * without a parameter stay as they are.
 */
export function fillPlaceholders(text: string, params?: TextParams): string {
  if (!params) return text;
  let out = text;
  for (const [name, value] of Object.entries(params)) {
    out = out.split(`{${name}}`).join(String(value));
  }
  return out;
}

function lookup(table: Table, key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** Each language's own table, before the English texts fill its gaps. */
const OWN: Record<Locale, Table> = { zh, en, ja, de, es, fr, ko };

/** The language whose text `key` shows in the current language. */
function textLocale(key: string): Locale {
  if (lookup(OWN[current], key) !== undefined) return current;
  return lookup(en, key) !== undefined ? 'en' : 'zh';
}

/** The form of a counted text that the plural rule of its language picks for `{count}` (or `{n}`). */
function pluralForm(key: string, params?: TextParams): string | undefined {
  const count = params?.count ?? params?.n;
  if (typeof count !== 'number') return undefined;
  const locale = textLocale(key);
  const forms = plurals[locale as keyof typeof plurals] as Partial<Record<string, Partial<Record<string, string>>>> | undefined;
  return forms?.[key]?.[new Intl.PluralRules(locale).select(count)];
}

/** Text of `key` in the current language, else in Chinese, else the key itself; counted texts in their plural form. */
export function translate(key: string, params?: TextParams): string {
  const text = pluralForm(key, params) ?? lookup(TABLES[current], key) ?? lookup(TABLES.zh, key) ?? key;
  return fillPlaceholders(text, params);
}

/** The translator the screens call: keys are checked when the page is compiled. */
export function t(key: TextKey, params?: TextParams): string {
  return translate(key, params);
}

/** The page's local storage, or null where it cannot be reached. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function pageStorage(): KeyValueStore | null {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch {
    return null;
  }
}

/** Makes `code` current and remembers it; a storage that refuses is ignored. */
export function setLocale(code: Locale, storage: KeyValueStore | null = pageStorage()): void {
  makeCurrent(code);
  try {
    storage?.setItem(STORAGE_KEY, code);
  } catch {
    // not remembered: the next start asks the system again
  }
}

/** The stored choice, taking over a valid choice under the earlier key. */
function storedChoice(storage: KeyValueStore | null): Locale | null {
  if (!storage) return null;
  try {
    const stored = storage.getItem(STORAGE_KEY);
    if (stored) return isLocale(stored) ? stored : null;
    const legacy = storage.getItem(LEGACY_STORAGE_KEY);
    if (!isLocale(legacy)) return null;
    try {
      storage.setItem(STORAGE_KEY, legacy);
    } catch {
      // used for this start all the same
    }
    return legacy;
  } catch {
    return null;
  }
}

export interface LocaleSources {
  storage?: KeyValueStore | null;
  /** The system's locale tag; null, empty or a rejection count as none. */
  osLocale(): Promise<string | null>;
  browserLanguage?: string;
}

/**
 * Settles the language at start-up: the stored choice, else the system's locale,
 * else the browser's language. Only an explicit choice is stored.
 */
export async function initLocale(sources: LocaleSources): Promise<Locale> {
  const browser = sources.browserLanguage ?? browserLanguage();
  makeCurrent(localeOfTag(browser));
  const stored = storedChoice(sources.storage === undefined ? pageStorage() : sources.storage);
  if (stored) {
    makeCurrent(stored);
    return stored;
  }
  let os = '';
  try {
    const answer: unknown = await sources.osLocale();
    if (typeof answer === 'string') os = answer;
  } catch {
    // no system locale
  }
  const code = localeOfTag(os !== '' ? os : browser);
  makeCurrent(code);
  return code;
}
