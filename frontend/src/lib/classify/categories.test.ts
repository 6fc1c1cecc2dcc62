import { beforeEach, describe, expect, it } from 'vitest';
import { LOCALES, setLocale, t } from '../i18n';
import { en } from '../i18n/tables/en';
import { FALLBACK_PALETTE, categoryColour, categoryLabel, djb2 } from './categories';

describe('category labels and colours', () => {
  beforeEach(() => setLocale('en'));

  it.each([
    ['finance', 'anything', '#10b981'],
    ['pending', '待分类', FALLBACK_PALETTE[7]],
    ['', 'Work', FALLBACK_PALETTE[4]],
    ['', 'a', FALLBACK_PALETTE[10]],
    [undefined, 'Work', FALLBACK_PALETTE[4]],
    ['custom:2', 'Work', FALLBACK_PALETTE[4]],
  ])('colour of (%s, %s) is %s', (id, name, colour) => {
    expect(categoryColour(id, name)).toBe(colour);
  });

  it('hashes UTF-16 code units and stays within 32 bits', () => {
    expect(djb2('')).toBe(5381);
    expect(djb2('a')).toBe(177670);
    const long = djb2('工作办公/财务报销'.repeat(40));
    expect(long).toBeGreaterThanOrEqual(0);
    expect(long).toBeLessThan(2 ** 32);
  });

  it.each([
    ['pending', '待分类', 'Unclassified'],
    ['finance', '工作办公/财务报销', 'Finance & Expense'],
    ['work', '工作办公', 'Work & Office'],
    ['custom:2', 'Photos', 'Photos'],
    ['', 'Invoices', 'Invoices'],
    ['toString', 'Plain', 'Plain'],
  ])('label of (%s, %s) is %s', (id, name, label) => {
    expect(categoryLabel(id, name)).toBe(label);
  });

  it('labels built-in categories in the current language', () => {
    setLocale('zh');
    expect(categoryLabel('pending', 'x')).toBe('待分类');
    setLocale('de');
    expect(categoryLabel('pending', 'x')).toBe('Nicht klassifiziert');
  });
});

describe('messages of the classification', () => {
  it.each(['catRenameUnsafe', 'classifyTagFailed', 'classifyMoveFailed'] as const)('%s has its own text in every language', (key) => {
    const texts = LOCALES.map((code) => {
      setLocale(code);
      return t(key, { error: 'E' });
    });
    expect(new Set(texts).size).toBe(LOCALES.length);
    expect(texts).toContain(en[key].replace('{error}', 'E'));
    setLocale('en');
  });
});
