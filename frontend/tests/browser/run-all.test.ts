import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { argumentsOf, browserScripts } from './run-all.mjs';

const SCRIPT = '#!/usr/bin/env node\n';

// A folder of browser scripts, the harness and the runner, each reading what it names.
const FILES: Record<string, string> = {
  'smoke.mjs': `${SCRIPT}const shot = cliArg('--screenshot', 'x.png');\n`,
  'search-journeys.mjs': `${SCRIPT}const journey = journeyContext('search');\n`,
  'semantic-journey.mjs': `${SCRIPT}const models = cliArg('--models', 'm');\n`,
  'journey.mjs': `${SCRIPT}const journey = journeyContext('journey');\n`,
  'harness.mjs': `// shared\nexport function cliArg(name) { return name === '--models'; }\n`,
  'run-all.mjs': `${SCRIPT}// the runner\n`,
  'notes.txt': `${SCRIPT}`,
};

describe('the browser scripts runner', () => {
  let dir = '';
  beforeAll(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'sorvanta-run-all-'));
    for (const [name, text] of Object.entries(FILES)) writeFileSync(path.join(dir, name), text);
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it('finds the scripts that start with #!, but itself', () => {
    expect(browserScripts(dir)).toEqual(['journey.mjs', 'search-journeys.mjs', 'semantic-journey.mjs', 'smoke.mjs']);
  });

  it.each([
    ['smoke.mjs', { headless: 'h', artifacts: 'a', models: 'm' }, '--headless h --screenshot a/frontend-smoke.png'],
    ['search-journeys.mjs', { headless: 'h', artifacts: 'a', models: 'm' }, '--headless h --artifacts a/search'],
    ['semantic-journey.mjs', { headless: 'h', artifacts: 'a', models: 'm' }, '--headless h --artifacts a/semantic --models m'],
    ['journey.mjs', { headless: 'h', artifacts: 'a', models: 'm' }, '--headless h --artifacts a/journey'],
    ['semantic-journey.mjs', { headless: null, artifacts: 'a', models: null }, '--artifacts a/semantic'],
  ])('gives %s the options it reads', (name, options, expected) => {
    expect(argumentsOf(dir, name, options).join(' ')).toBe(expected);
  });
});
