#!/usr/bin/env node
// Proves that the lint and format checks fail where they must: plants a small tree of
// cases beside a copy of the front end's configuration, runs `npm run lint` and
// `npm run format:check` in it, and expects each case reported by the rule it breaks,
// and the clean ones not at all.
//
//   node tests/lint-self-test.mjs

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FRONTEND = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const CONFIG = ['package.json', 'eslint.config.js', '.prettierrc.json', '.prettierignore'];

// Each case: a file, the ESLint rule it must break (null: none) and whether Prettier must report it.
const CASES = [
  {
    title: 'a hook called after an early return',
    file: 'src/Counter.tsx',
    lint: 'react-hooks/rules-of-hooks',
    text: `import { useState } from 'react';

export function Counter({ shown }: { shown: boolean }) {
  if (!shown) return null;
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>{count}</button>;
}
`,
  },
  {
    title: 'an effect that misses a dependency',
    file: 'src/Title.tsx',
    lint: 'react-hooks/exhaustive-deps',
    text: `import { useEffect } from 'react';

export function Title({ text }: { text: string }) {
  useEffect(() => {
    document.title = text;
  }, []);
  return null;
}
`,
  },
  {
    title: 'an effect that returns the value of a call',
    file: 'src/Menu.tsx',
    lint: 'sorvanta/effect-returns',
    text: `import { useLayoutEffect, useRef } from 'react';

export function Menu({ open }: { open: boolean }) {
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => list.current?.scrollIntoView({ block: 'nearest' }), [open]);
  return <div ref={list} />;
}
`,
  },
  {
    title: 'an async effect',
    file: 'src/Loader.tsx',
    lint: 'sorvanta/effect-returns',
    text: `import { useEffect } from 'react';

export function Loader({ load }: { load: () => Promise<void> }) {
  useEffect(() => {
    void load();
  }, [load]);
  useEffect(async () => {
    await load();
  }, [load]);
  return null;
}
`,
  },
  {
    title: 'an explicit any',
    file: 'src/parse.ts',
    lint: '@typescript-eslint/no-explicit-any',
    text: `export const parse = (text: string): any => JSON.parse(text);\n`,
  },
  {
    title: 'an unused variable in a test script',
    file: 'tests/browser/unused.mjs',
    lint: '@typescript-eslint/no-unused-vars',
    text: `const unused = 1;\nexport const used = 2;\n`,
  },
  {
    title: 'a name defined nowhere in a test script',
    file: 'tests/undefined.mjs',
    lint: 'no-undef',
    text: `export const home = procss.env.HOME;\n`,
  },
  {
    title: 'per-store state in a module-level WeakMap',
    file: 'src/lib/state/slices/search/running.ts',
    lint: 'sorvanta/no-store-keyed-map',
    text: `import type { AppStore } from '../../appStore';

const running = new WeakMap<AppStore, number>();

export const runningOf = (store: AppStore) => running.get(store) ?? null;
`,
  },
  {
    title: 'per-store state in a module-level Map keyed by store',
    file: 'src/lib/state/slices/storage/counters.ts',
    lint: 'sorvanta/no-store-keyed-map',
    text: `import type { AppStore } from '../../appStore';

export const counters = new Map<AppStore, { current: number }>();
`,
  },
  {
    title: 'a slice that writes the view itself',
    file: 'src/lib/state/slices/storage/leave.ts',
    lint: 'sorvanta/show-view',
    text: `import type { AppStore } from '../../appStore';

export function leaveStorage(store: AppStore): void {
  store.set({ storageResult: null, currentView: 'files' });
}
`,
  },
  {
    title: 'a component that calls a command itself',
    file: 'src/components/browser/OpenButton.tsx',
    lint: 'no-restricted-imports',
    text: `import { callCommand } from '../../lib/api';

export function OpenButton({ path }: { path: string }) {
  return <button onClick={() => void callCommand('open_in_system', { path })}>Open</button>;
}
`,
  },
  {
    title: 'a component that writes the store itself',
    file: 'src/components/toolbar/DrawerButton.tsx',
    lint: 'sorvanta/no-store-set',
    text: `import { useAppStore } from '../../lib/state';

export function DrawerButton() {
  const store = useAppStore();
  return <button onClick={() => store.set({ drawerOpen: true })}>Menu</button>;
}
`,
  },
  {
    title: 'a component that writes the store it asks for in place',
    file: 'src/components/sidebar/CollapseButton.tsx',
    lint: 'sorvanta/no-store-set',
    text: `import { useAppStore } from '../../lib/state';

export function CollapseButton() {
  const collapse = () => useAppStore().set({ sidebarCollapsed: true });
  return <button onClick={collapse}>Collapse</button>;
}
`,
  },
  {
    title: "a slice's operation writes its own keys",
    file: 'src/lib/state/slices/layout/drawer.ts',
    text: `import type { AppStore } from '../../appStore';

export function openDrawer(store: AppStore): void {
  store.set({ drawerOpen: true });
}
`,
  },
  {
    title: 'a component writes the passing state of the file browser, which is no slice',
    file: 'src/components/browser/DragEnd.tsx',
    text: `import { useAppStore } from '../../lib/state';

export function DragEnd() {
  const store = useAppStore();
  return <div onDragEnd={() => store.runtime.browser.set({ draggedPaths: null })} />;
}
`,
  },
  {
    title: "the page part's showView writes the view; a map made per call is not module state",
    file: 'src/lib/state/page/operations.ts',
    text: `import type { AppStore } from '../appStore';

export function showView(store: AppStore, view: 'files' | 'search'): void {
  const seen = new WeakMap<AppStore, boolean>();
  seen.set(store, true);
  if (store.get().currentView !== view) store.set({ currentView: view });
}
`,
  },
  { title: 'a string in double quotes', file: 'src/quotes.ts', format: true, text: `export const name = "x";\n` },
  { title: 'a statement without its semicolon', file: 'tests/semicolon.mjs', format: true, text: `export const x = 1\n` },
  {
    title: 'a line past 140 columns',
    file: 'src/long.ts',
    format: true,
    text: `export const words = [${Array(14).fill("'abcdefgh'").join(', ')}];\n`,
  },
  {
    title: 'a text table keeps its double quotes',
    file: 'src/lib/i18n/tables/xx.ts',
    text: `export const xx = {\n  hello: "Hello",\n};\n`,
  },
  {
    title: 'a clean component',
    file: 'src/Clock.tsx',
    text: `import { useEffect, useState } from 'react';

export function Clock({ step }: { step: number }) {
  const [now, setNow] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setNow((n) => n + step), 1000);
    return () => clearInterval(timer);
  }, [step]);
  return <span>{now}</span>;
}
`,
  },
];

/** A folder with the front end's configuration, its packages and the planted cases. */
function plantTree() {
  const root = mkdtempSync(path.join(tmpdir(), 'sorvanta-lint-self-test-'));
  for (const name of CONFIG) copyFileSync(path.join(FRONTEND, name), path.join(root, name));
  symlinkSync(path.join(FRONTEND, 'node_modules'), path.join(root, 'node_modules'), 'dir');
  for (const { file, text } of CASES) {
    mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
    writeFileSync(path.join(root, file), text);
  }
  return root;
}

/** Runs an npm script in `root`: its status and all it printed, without colour codes. */
function npmRun(root, script, ...args) {
  const env = { ...process.env, NO_COLOR: '1' };
  delete env.FORCE_COLOR;
  const run = spawnSync('npm', ['run', '--silent', script, ...(args.length > 0 ? ['--', ...args] : [])], {
    cwd: root,
    encoding: 'utf8',
    env,
  });
  // eslint-disable-next-line no-control-regex -- the colour codes are what it removes
  const plain = (text) => text.replace(/\x1b\[[0-9;]*m/g, '');
  return { status: run.status, stdout: plain(run.stdout), output: plain(run.stdout + run.stderr) };
}

/** The rules ESLint reports, by file relative to `root`. */
function lintFindings(root) {
  const run = npmRun(root, 'lint', '--format', 'json');
  const rules = new Map();
  for (const { filePath, messages } of JSON.parse(run.stdout)) {
    const ruleIds = messages.map((m) => m.ruleId);
    rules.set(path.relative(root, filePath), ruleIds);
  }
  return { status: run.status, rules };
}

/** The files Prettier reports as unformatted, relative to `root`. */
function formatFindings(root) {
  const run = npmRun(root, 'format:check');
  const files = new Set([...run.output.matchAll(/^\[warn\] (\S+)$/gm)].map((m) => m[1]));
  return { status: run.status, files };
}

function caseFailures(lint, format) {
  const failures = [];
  for (const { title, file, lint: rule = null, format: unformatted = false } of CASES) {
    const rules = lint.rules.get(file) ?? [];
    if (rule === null && rules.length > 0) failures.push(`${title}: ESLint reports ${rules.join(', ')}`);
    const got = rules.join(', ') || 'nothing';
    if (rule !== null && !rules.includes(rule)) failures.push(`${title}: ESLint does not report ${rule} (got ${got})`);
    if (format.files.has(file) !== unformatted) failures.push(`${title}: Prettier ${unformatted ? 'does not report' : 'reports'} ${file}`);
  }
  if (lint.status !== 1) failures.push(`npm run lint ends with status ${lint.status}, not 1`);
  if (format.status !== 1) failures.push(`npm run format:check ends with status ${format.status}, not 1`);
  return failures;
}

const root = plantTree();
let failures;
try {
  failures = caseFailures(lintFindings(root), formatFindings(root));
} finally {
  rmSync(root, { recursive: true, force: true });
}
for (const failure of failures) console.log(`not ok - ${failure}`);
if (failures.length === 0) console.log(`ok - the lint and format checks answer each of the ${CASES.length} cases as they must`);
process.exit(failures.length === 0 ? 0 : 1);
