import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import * as state from './lib/state';

/** How the page's modules are laid out, read from their sources. */

const SRC = __dirname;
const SLICES = join(SRC, 'lib/state/slices');
/** The page's own switches and lines below the slices: which screen shows, the modal switch, the message and busy lines. */
const PAGE = join(SRC, 'lib/state/page');

function walk(dir: string, out: string[] = []): string[] {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path, out);
    else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name)) out.push(path);
  }
  return out;
}

const SOURCES = walk(SRC).sort();
const text = (file: string) => readFileSync(file, 'utf8');
const rel = (file: string) => relative(SRC, file);

/** The module a relative specifier names, or null for a package. */
function resolveSpec(from: string, spec: string): string | null {
  if (!spec.startsWith('.')) return null;
  const base = resolve(dirname(from), spec);
  for (const path of [`${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx'), base]) {
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return null;
}

/** Every module a file imports or re-exports; with `types` false, not those of an `import type` or `export type`. */
function importsOf(file: string, types = true): string[] {
  const specs = [...text(file).matchAll(/^\s*(?:import|export)\s+(type\s)?[^'";]*?from\s+'([^']+)'|^\s*import\s+'([^']+)'/gm)];
  return specs
    .filter((m) => types || m[1] === undefined)
    .map((m) => resolveSpec(file, m[2] ?? m[3]))
    .filter((p): p is string => p !== null);
}

/** The groups of nodes that reach one another in a circle (strongly connected, two or more). */
function circlesOf(edges: Map<string, string[]>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const circles: string[][] = [];
  const visit = (v: string) => {
    index.set(v, index.size);
    low.set(v, index.get(v)!);
    stack.push(v);
    for (const w of edges.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (stack.includes(w)) low.set(v, Math.min(low.get(v)!, index.get(w)!));
    }
    if (low.get(v) !== index.get(v)) return;
    const group: string[] = [];
    let w: string;
    do {
      w = stack.pop()!;
      group.push(w);
    } while (w !== v);
    if (group.length > 1) circles.push(group.sort());
  };
  for (const v of edges.keys()) if (!index.has(v)) visit(v);
  return circles;
}

/** The groups of modules that import one another in a circle. */
function importCircles(files: string[]): string[][] {
  const circles = circlesOf(new Map(files.map((f) => [f, importsOf(f)])));
  return circles.map((group) => group.map(rel).sort());
}

/**
 * For each slice under `slices`, the other slices whose operations it imports: any module of
 * theirs but `state.ts`, by an import of values (their state, and types from anywhere, are free).
 */
function sliceOperationImports(slices: string): Map<string, string[]> {
  const sliceOf = (file: string) => relative(slices, file).split(/[\\/]/)[0];
  const edges = new Map<string, string[]>();
  for (const name of readdirSync(slices).filter((n) => statSync(join(slices, n)).isDirectory())) {
    const targets = walk(join(slices, name))
      .flatMap((f) => importsOf(f, false))
      .filter((f) => !relative(slices, f).startsWith('..') && !f.endsWith('/state.ts'))
      .map(sliceOf)
      .filter((other) => other !== name);
    edges.set(name, [...new Set(targets)].sort());
  }
  return edges;
}

/** The keys a module's `.set(...)` calls write, as object keys or shorthand names. */
function keysSet(source: string): Set<string> {
  const keys = new Set<string>();
  for (const start of source.matchAll(/\.set\(/g)) {
    let depth = 1;
    let end = start.index + start[0].length;
    while (depth > 0 && end < source.length) {
      const c = source[end++];
      if (c === '(') depth += 1;
      else if (c === ')') depth -= 1;
    }
    const args = source.slice(start.index + start[0].length, end - 1);
    for (const m of args.matchAll(/[{,]\s*(\w+)\s*(?=[:,}])/g)) keys.add(m[1]);
  }
  return keys;
}

describe('imports', () => {
  it('run in no circle, type imports included', () => {
    expect(importCircles(SOURCES)).toEqual([]);
  });

  it('the circle finder finds a planted circle', () => {
    const dir = mkdtempSync(join(tmpdir(), 'sorvanta-circle-'));
    try {
      writeFileSync(join(dir, 'store.ts'), "import type { Slice } from './slice';\nexport type Store = { slice: Slice };\n");
      writeFileSync(join(dir, 'slice.ts'), "import type { Store } from './store';\nexport type Slice = (store: Store) => void;\n");
      expect(importCircles([join(dir, 'store.ts'), join(dir, 'slice.ts')]).map((c) => c.length)).toEqual([2]);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("the store's type imports no slice's operations, and a slice's state no store", () => {
    const reach = (from: string, seen = new Set<string>()): Set<string> => {
      for (const f of importsOf(from)) if (!seen.has(f) && seen.add(f)) reach(f, seen);
      return seen;
    };
    const fromStore = [...reach(join(SRC, 'lib/state/appStore.ts'))].map(rel);
    expect(fromStore.filter((f) => f.startsWith('lib/state/slices/') && !f.endsWith('/state.ts'))).toEqual([]);
  });
});

describe('slices', () => {
  const folders = readdirSync(SLICES).filter((name) => statSync(join(SLICES, name)).isDirectory());

  it('are folders, each with its state and the operations that own it', () => {
    expect(readdirSync(SLICES).filter((name) => !folders.includes(name))).toEqual([]);
    for (const name of folders) {
      const files = readdirSync(join(SLICES, name)).filter((f) => !/\.test\.tsx?$/.test(f));
      expect(files, name).toContain('state.ts');
      expect(files, name).toContain('operations.ts');
      expect(text(join(SLICES, name, 'state.ts')), `${name}/state.ts`).not.toMatch(/AppStore|appStore/);
    }
  });

  it("write only their own keys, and the page part its own: another's state changes through its owner's operations", () => {
    const initials = state as unknown as Record<string, () => object>;
    const owner = new Map<string, string>();
    const parts = new Map([...folders.map((name) => [name, join(SLICES, name)] as const), ['page', PAGE] as const]);
    for (const name of parts.keys()) {
      const initial = Object.keys(initials).find((k) => k.toLowerCase() === `initial${name}state`.toLowerCase());
      for (const key of Object.keys(initial ? initials[initial]() : {})) owner.set(key, name);
    }
    expect([owner.get('currentView'), owner.get('toastMessage'), owner.get('selection')]).toEqual(['page', 'page', 'files']);
    const foreign: string[] = [];
    for (const [name, dir] of parts) {
      for (const file of readdirSync(dir).filter((f) => f !== 'state.ts' && !/\.test\.tsx?$/.test(f))) {
        for (const key of keysSet(text(join(dir, file)))) {
          if (owner.has(key) && owner.get(key) !== name) foreign.push(`${name}/${file} sets ${key} of ${owner.get(key)}`);
        }
      }
    }
    expect(foreign).toEqual([]);
  });

  /** "from → to, …" for each slice that imports other slices' operations. */
  const operationImportLines = (edges: Map<string, string[]>) =>
    [...edges].filter(([, to]) => to.length > 0).map(([from, to]) => `${from} → ${to.join(', ')}`);

  it("import no other slice's operations, only its state and types: what runs across slices is a flow above them", () => {
    expect(operationImportLines(sliceOperationImports(SLICES))).toEqual([]);
  });

  it('the finder of imported operations finds one planted one way and a planted pair, and lets state and types pass', () => {
    const dir = mkdtempSync(join(tmpdir(), 'sorvanta-slices-'));
    const slice = (name: string, operations: string) => {
      mkdirSync(join(dir, name), { recursive: true });
      writeFileSync(join(dir, name, 'state.ts'), 'export const initial = {};\nexport const ready = () => true;\n');
      writeFileSync(join(dir, name, 'operations.ts'), operations);
    };
    try {
      slice('fileops', "import { drop } from '../duplicates/operations';\nexport const trash = () => drop;\n");
      slice('duplicates', "import { trash } from '../fileops/operations';\nexport const drop = () => trash;\n");
      slice(
        'navigation',
        "import { ready } from '../files/state';\nimport type { Sel } from '../files/selection';\nexport const go = (s: Sel) => ready() && s;\n",
      );
      slice('files', 'export const list = () => 0;\n');
      writeFileSync(join(dir, 'files', 'selection.ts'), 'export type Sel = number;\nexport const clearSelection = () => 0;\n');
      expect(circlesOf(sliceOperationImports(dir))).toEqual([['duplicates', 'fileops']]);
      expect(operationImportLines(sliceOperationImports(dir))).toEqual(['duplicates → fileops', 'fileops → duplicates']);

      writeFileSync(join(dir, 'duplicates', 'operations.ts'), "import type {} from '../fileops/state';\nexport const drop = () => 0;\n");
      expect(circlesOf(sliceOperationImports(dir))).toEqual([]);
      expect(operationImportLines(sliceOperationImports(dir))).toEqual(['fileops → duplicates']);

      writeFileSync(
        join(dir, 'navigation', 'operations.ts'),
        "import { ready } from '../files/state';\nimport {\n  clearSelection,\n} from '../files/selection';\nexport const go = () => ready() && clearSelection();\n",
      );
      expect(operationImportLines(sliceOperationImports(dir))).toEqual(['fileops → duplicates', 'navigation → files']);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('stand above the page part, which imports no slice and no flow', () => {
    const above = [SLICES, join(SRC, 'lib/state/flows')];
    const fromPage = walk(PAGE).flatMap((f) =>
      importsOf(f)
        .filter((g) => above.some((dir) => g.startsWith(dir)))
        .map((g) => `${rel(f)} → ${rel(g)}`),
    );
    expect(fromPage).toEqual([]);
  });

  it('import nothing of the flows above them, which write no key themselves', () => {
    const flows = join(SRC, 'lib/state/flows');
    const fromSlices = walk(SLICES).filter((f) => importsOf(f).some((g) => g.startsWith(flows)));
    expect(fromSlices.map(rel)).toEqual([]);
    const writing = walk(flows).filter((f) => keysSet(text(f)).size > 0);
    expect(writing.map(rel)).toEqual([]);
  });

  it('own every operation on the store: the rest of lib/ holds pure rules', () => {
    const operation = /export (?:async )?function \w+(?:<[^>]*>)?\(\s*\w+: AppStore\b/;
    const outside = SOURCES.filter((f) => rel(f).startsWith('lib/') && !rel(f).startsWith('lib/state/'));
    expect(outside.filter((f) => operation.test(text(f)) || /\bAppStore\b/.test(text(f))).map(rel)).toEqual([]);
  });
});

describe('latest request wins', () => {
  it('is written once, in lib/latest.ts: no hand-made ticket or counter elsewhere', () => {
    const handMade = /\+\+\s*[\w.]*(?:Ticket|[cC]ounter)\b|[\w.]*(?:Ticket|[cC]ounter)(?:\.current)?\s*(?:\+=|\+\+)|\bRequestCounter\b/;
    const found = SOURCES.filter((f) => rel(f) !== 'lib/latest.ts' && handMade.test(text(f))).map(rel);
    expect(found).toEqual([]);
  });

  it('module-level maps keyed by store hold no per-store state', () => {
    const found = SOURCES.filter((f) => /^(?:const|let) \w+ = new (?:WeakMap|Map)<\w*Store\b/m.test(text(f))).map(rel);
    expect(found).toEqual([]);
  });
});
