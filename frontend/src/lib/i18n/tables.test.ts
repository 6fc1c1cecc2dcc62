import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { de } from './tables/de';
import { en } from './tables/en';
import { es } from './tables/es';
import { fr } from './tables/fr';
import { ja } from './tables/ja';
import { ko } from './tables/ko';
import { zh } from './tables/zh';

const SRC = path.resolve(__dirname, '..', '..');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

/** Every key a screen passes to t("...") or t('...'). */
function keysUsedBySources(): Map<string, string> {
  const used = new Map<string, string>();
  for (const file of sourceFiles(SRC)) {
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/\bt\(\s*(['"])([A-Za-z0-9_]+)\1/g)) used.set(m[2], path.relative(SRC, file));
  }
  return used;
}

const placeholders = (text: string) => [...text.matchAll(/\{\w+\}/g)].map((m) => m[0]).sort();

describe('text tables', () => {
  it('have every key that a screen uses, in Chinese and in English', () => {
    const used = keysUsedBySources();
    expect(used.size).toBeGreaterThan(40);
    for (const [key, file] of used) {
      expect(Object.hasOwn(en, key), `${key} (${file}) missing in English`).toBe(true);
      expect(Object.hasOwn(zh, key), `${key} (${file}) missing in Chinese`).toBe(true);
    }
  });

  it('give Chinese the same placeholders as English', () => {
    for (const [key, text] of Object.entries(en)) {
      expect(placeholders(zh[key as keyof typeof zh]), key).toEqual(placeholders(text));
    }
  });

  it.each([
    ['ja', ja],
    ['de', de],
    ['es', es],
    ['fr', fr],
    ['ko', ko],
  ])('%s translates about half of the keys, only known keys, with the same placeholders', (_code, table) => {
    const entries = Object.entries(table);
    expect(entries.length).toBeGreaterThan(200);
    expect(entries.length).toBeLessThan(421);
    for (const [key, text] of entries) {
      expect(Object.hasOwn(en, key), key).toBe(true);
      expect(text, key).not.toBe('');
      expect(placeholders(text!), key).toEqual(placeholders(en[key as keyof typeof en]));
    }
  });

  it('translate the sidebar in every language', () => {
    for (const table of [ja, de, es, fr, ko]) {
      for (const key of ['sectionLocations', 'clearFilter', 'newTag', 'language', 'eject'] as const) {
        expect(table[key], key).toBeDefined();
        expect(table[key], key).not.toBe(en[key]);
      }
    }
  });

  it('translate every text of the search, duplicates and storage views in every language', () => {
    const dirs = ['components/search', 'components/duplicates', 'components/storage', 'lib/search', 'lib/duplicates', 'lib/storage'];
    const keys = new Set<string>();
    for (const file of dirs.flatMap((dir) => sourceFiles(path.join(SRC, dir)))) {
      const text = readFileSync(file, 'utf8');
      for (const m of text.matchAll(/\bt\(\s*(['"])([A-Za-z0-9_]+)\1|:\s*'(cat[A-Za-z]+)'/g)) keys.add(m[2] ?? m[3]);
    }
    expect(keys).toContain('catImages');
    expect(keys).toContain('dupScanResult');
    for (const [code, table] of Object.entries({ ja, de, es, fr, ko })) {
      for (const key of keys) expect(table[key as keyof typeof en], `${key} in ${code}`).toBeDefined();
    }
  });

  it('translate the first run, the update dialog and the touch layout in every language', () => {
    const keys = [
      'welcomeTitle',
      'startUse',
      'nextStep',
      'updateNow',
      'updateFailed',
      'tabLocations',
      'mobileMore',
      'selectMode',
      'selectModeDone',
      'gotIt',
    ] as const;
    for (const table of [ja, de, es, fr, ko]) {
      for (const key of keys) expect(table[key], key).toBeDefined();
    }
  });

  it('keep the four texts of the archive decryption dialog in English in Spanish, French and Korean', () => {
    for (const table of [es, fr, ko]) {
      for (const key of ['zipDecryptTitle', 'zipDecryptDesc', 'zipDecrypted', 'zipWrongPass'] as const) {
        expect(table[key], key).toBeUndefined();
      }
    }
    expect(ja.zipWrongPass).toBeDefined();
    expect(de.zipWrongPass).toBeDefined();
  });
});
