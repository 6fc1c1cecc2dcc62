import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = path.join(__dirname, '..');

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full) : [full];
  });
}

/** Names the script builds from a prefix and a value: `prefix` + every value it may take. */
const BUILT: Record<string, readonly string[]> = {
  'zq-icon-': [
    'folder',
    'image',
    'video',
    'audio',
    'pdf',
    'word',
    'spreadsheet',
    'presentation',
    'ofd',
    'xps',
    'archive',
    'text',
    'document',
    'app',
    'log',
    'database',
    'other',
  ],
};

/** Classes the page writes for the script and its tests to read, with nothing to draw. */
const UNSTYLED: Record<string, string> = {
  'zq-drag-over': 'marks the root while files are dragged in from outside; zq-drop-zone draws the look',
};

/** Every `zq-` class a selector of the sheets names (keyframe names and custom properties are not classes). */
function definedClasses(): Set<string> {
  const names = new Set<string>();
  for (const file of files(__dirname).filter((f) => f.endsWith('.css'))) {
    const text = readFileSync(file, 'utf8')
      .replace(/\/\*[\s\S]*?\*\//g, '')
      .replace(/\{[^{}]*\}/g, '{}');
    for (const m of text.matchAll(/\.(zq-[a-z0-9-]+)/g)) names.add(m[1]);
  }
  return names;
}

/** Every `zq-` name the components and the script write, prefixes of built names expanded. */
function emittedClasses(): Set<string> {
  const names = new Set<string>();
  const sources = files(SRC).filter((f) => /\.tsx?$/.test(f) && !/\.test\.tsx?$/.test(f) && !f.includes(`${path.sep}test${path.sep}`));
  for (const file of sources) {
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/(?<![\w-])zq-[a-z0-9-]+/g)) {
      const values = BUILT[m[0]];
      if (values) values.forEach((v) => names.add(m[0] + v));
      else names.add(m[0]);
    }
  }
  return names;
}

describe('zq- classes', () => {
  const defined = definedClasses();
  const emitted = emittedClasses();

  it('styles only classes that a component writes', () => {
    expect([...defined].filter((c) => !emitted.has(c)).sort()).toEqual([]);
  });

  it('keeps its exceptions true', () => {
    for (const name of Object.keys(UNSTYLED)) expect([name, emitted.has(name), defined.has(name)]).toEqual([name, true, false]);
    for (const [prefix, values] of Object.entries(BUILT)) {
      expect(values.filter((v) => !defined.has(prefix + v))).toEqual([]);
    }
  });

  it('writes only classes that a sheet styles', () => {
    expect([...emitted].filter((c) => !defined.has(c) && !(c in BUILT) && !(c in UNSTYLED)).sort()).toEqual([]);
  });
});

describe('custom properties', () => {
  it('reads only properties that a sheet or a component sets', () => {
    const sheets = files(__dirname)
      .filter((f) => f.endsWith('.css'))
      .map((f) => readFileSync(f, 'utf8').replace(/\/\*[\s\S]*?\*\//g, ''))
      .join('\n');
    const sources = files(SRC)
      .filter((f) => /\.tsx?$/.test(f) && !/\.test\.tsx?$/.test(f))
      .map((f) => readFileSync(f, 'utf8'))
      .join('\n');
    const set = new Set([
      ...[...sheets.matchAll(/(--[\w-]+)\s*:/g)].map((m) => m[1]),
      ...[...sources.matchAll(/['"`](--[\w-]+)['"`]/g)].map((m) => m[1]),
    ]);
    const read = new Set([...sheets.matchAll(/var\(\s*(--[\w-]+)/g)].map((m) => m[1]));
    expect([...read].filter((name) => !set.has(name)).sort()).toEqual([]);
  });
});
