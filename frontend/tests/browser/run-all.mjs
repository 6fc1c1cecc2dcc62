#!/usr/bin/env node
// Runs every browser script of this folder, one after another, and fails when one fails.
// A browser script is a file here that starts with `#!` (the harness and helpers do not).
// Each is given the back end, and its own artifacts folder named after it
// (`search-journeys.mjs` writes to `<artifacts>/search/`); a script that takes one
// screenshot file instead (`--screenshot`) writes `<artifacts>/frontend-<name>.png`. The
// test models go to the scripts that read `--models`.
//
//   node tests/browser/run-all.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts] [--models ../build/test-models]

import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BUILD, cliArg } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The browser scripts in `dir`, by name: the files that start with `#!` but this runner. */
export function browserScripts(dir) {
  return readdirSync(dir)
    .filter((name) => name.endsWith('.mjs') && name !== 'run-all.mjs')
    .filter((name) => readFileSync(path.join(dir, name), 'utf8').startsWith('#!'))
    .sort();
}

/** The arguments for script `name` in `dir`: of the options given, those its source reads. */
export function argumentsOf(dir, name, { headless, artifacts, models }) {
  const source = readFileSync(path.join(dir, name), 'utf8');
  const reads = (option) => source.includes(`'${option}'`);
  const base = path.basename(name, '.mjs');
  const args = headless === null ? [] : ['--headless', headless];
  if (reads('--screenshot')) args.push('--screenshot', path.join(artifacts, `frontend-${base}.png`));
  else args.push('--artifacts', path.join(artifacts, base.replace(/-journeys?$/, '')));
  if (models !== null && reads('--models')) args.push('--models', models);
  return args;
}

/** Runs each script of this folder with its arguments; ends with a failure status when one failed. */
function runAll() {
  const options = {
    headless: cliArg('--headless', null),
    artifacts: cliArg('--artifacts', path.join(BUILD, 'test-artifacts')),
    models: cliArg('--models', null),
  };
  const scripts = browserScripts(here);
  const failed = [];
  for (const name of scripts) {
    const args = argumentsOf(here, name, options);
    console.log(`# ${name} ${args.join(' ')}`);
    const run = spawnSync(process.execPath, [path.join(here, name), ...args], { stdio: 'inherit' });
    const passed = run.status === 0;
    if (!passed) failed.push(name);
    console.log(passed ? `ok - ${name}` : `not ok - ${name}: ended with ${run.status ?? run.signal}`);
  }
  console.log(`${scripts.length - failed.length} of ${scripts.length} browser scripts passed`);
  if (failed.length > 0) console.log(`failed: ${failed.join(', ')}`);
  process.exit(failed.length === 0 ? 0 : 1);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) runAll();
