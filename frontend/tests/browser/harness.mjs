// The browser scripts' shared harness: command-line options, temporary folders, the
// relay with its headless back end, Chromium and its page, screenshots, the tally of
// checks, and the cleanup at the end. Each script describes only its fixture and steps.

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startRelay } from '../relay.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The front end's folder and the repository's build folder. */
export const FRONTEND = path.resolve(here, '..', '..');
export const BUILD = path.join(FRONTEND, '..', 'build');
/** The stand-in back end of the relay's tests. */
export const FAKE_HEADLESS = path.join(here, '..', 'fake-headless.mjs');

/** The value after `name` on the command line, else `fallback`. */
export function cliArg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

/** --headless, else SORVANTA_HEADLESS, else `fallback`; without any, the script ends with status 2. */
export function headlessArg(fallback) {
  const given = cliArg('--headless', process.env.SORVANTA_HEADLESS ?? fallback);
  if (!given) {
    console.log('this script needs the real back end: --headless PATH');
    process.exit(2);
  }
  return path.resolve(given);
}

/** --artifacts, else `fallback`; the folder is made. */
export function artifactsArg(fallback) {
  const dir = path.resolve(cliArg('--artifacts', fallback));
  mkdirSync(dir, { recursive: true });
  return dir;
}

const cleanups = [];

/** Runs `fn` at the end, after the steps; the latest registered runs first. */
export function onCleanup(fn) {
  cleanups.push(fn);
}

/** A new temporary folder, removed at the end. */
export function tempDir(prefix) {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  onCleanup(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/** The marker folder of a finished onboarding, under `home`. */
export function onboardingMarker(home) {
  return path.join(home, '.sorvanta', 'config', 'onboarding_done');
}

/**
 * Gives the back end started next a home folder and, when asked, an English system
 * locale (it inherits this process's environment). The home folder has finished its
 * onboarding unless `firstRun` is asked for.
 */
export function backendEnvironment({ home, english = false, firstRun = false }) {
  process.env.HOME = home;
  if (!firstRun) mkdirSync(onboardingMarker(home), { recursive: true });
  if (english) {
    process.env.LANGUAGE = 'en_US';
    process.env.LANG = 'en_US.UTF-8';
    delete process.env.LC_ALL;
    delete process.env.LC_MESSAGES;
  }
}

/**
 * The relay serving `dist/` in front of the headless back end at `headless`; the
 * folder picker answers `pickFolder` (null: no choice) until `answerFolderPicker` changes it, and the
 * updater offers `update` (see the relay; null: the check fails).
 */
export async function startBackend(headless, { pickFolder = null, update = null } = {}) {
  const relayOptions = {
    headless,
    dist: path.join(FRONTEND, 'dist'),
    port: 0,
    host: '127.0.0.1',
    pickFolder,
    update,
    extra: [],
  };
  const relay = await startRelay(relayOptions);
  onCleanup(() => relay.close());

  /** One command straight to the back end: {ok} or {err}. */
  async function ipc(cmd, args = {}) {
    const res = await fetch(relay.url + 'ipc', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ id: 1, cmd, args }),
    });
    return res.json();
  }

  /** What the folder picker answers from now on (null: no choice). */
  function answerFolderPicker(folder) {
    relayOptions.pickFolder = folder;
  }

  return { relay, ipc, answerFolderPicker };
}

/** Debian's Chromium, headless and without the sandbox (the tests run as root). */
export async function launchBrowser({ lang } = {}) {
  const args = ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'];
  if (lang) args.push(`--lang=${lang}`);
  const browser = await chromium.launch({
    executablePath: cliArg('--chromium', process.env.CHROMIUM ?? '/usr/bin/chromium'),
    headless: true,
    args,
  });
  onCleanup(() => browser.close());
  return browser;
}

/** Script and console errors of every watched page, not yet laid to a step. */
const pageErrors = [];

/**
 * Records the page's script errors and console errors for the step that runs when they
 * happen (each step fails on one, see `createTally`), and into `problems` when given.
 */
export function watchPage(page, problems = null) {
  const record = (text) => {
    pageErrors.push(text);
    problems?.push(text);
  };
  page.on('pageerror', (e) => record(`page error: ${e?.stack ?? e}`));
  page.on('console', (m) => {
    if (m.type() === 'error') record(`console error: ${m.text()}`);
  });
  return page;
}

/**
 * A 1280×800 page that collects what goes wrong in it: script errors, console errors,
 * and on request failed responses and unexpected dialogs (dismissed).
 */
export async function openPage(browser, { locale, failedResponses = false, dialogs = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...(locale ? { locale } : {}) });
  const page = await context.newPage();
  const problems = [];
  watchPage(page, problems);
  if (failedResponses) {
    page.on('response', (r) => {
      if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`);
    });
  }
  if (dialogs) {
    page.on('dialog', (d) => {
      problems.push(`dialog: ${d.message()}`);
      void d.dismiss();
    });
  }
  return { page, problems };
}

/**
 * Screenshots into `dir`: `<prefix><name>.png`, or numbered in order
 * (`01-<name>.png`); failures to take one are ignored when `quiet`.
 */
export function screenshots(page, dir, { prefix = '', numbered = false, announce = false, quiet = false } = {}) {
  let count = 0;
  return async function shot(name) {
    const p = typeof page === 'function' ? page() : page;
    if (!p) return;
    count += 1;
    const base = numbered ? `${String(count).padStart(2, '0')}-${name}` : `${prefix}${name}`;
    const file = path.join(dir, `${base}.png`);
    const taking = p.screenshot({ path: file });
    if (quiet) await taking.catch(() => {});
    else await taking;
    if (announce) console.log(`# screenshot: ${file}`);
  };
}

/** A step that cannot run against this back end; counted as skipped. */
export class Skip extends Error {}

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}

/** Fails with the first problems found (`what` names them), when there are any. */
export function assertNone(found, what) {
  assert(found.length === 0, `${what}: ${found.slice(0, 8).join(' | ')}`);
}

/** A file-name piece made of a step's name. */
export function slug(name) {
  return name.replace(/[^a-z0-9]+/gi, '-').toLowerCase();
}

/**
 * The page errors since the last step, without those that `allowed` expects: a list of
 * `{pattern, reason}`, each a step's own design (a refusal the page logs on purpose).
 */
function unexpectedPageErrors(allowed) {
  const fresh = pageErrors.splice(0);
  return fresh.filter((text) => !allowed.some(({ pattern }) => pattern.test(text)));
}

/**
 * The tally of one script: `step(name, fn, {allowPageErrors})` runs a check and prints
 * "ok", "not ok" or "skip"; a step fails as well when a watched page reported a script or
 * console error while it ran (or since the step before; one the page reports after the last
 * step fails the script), unless `allowPageErrors` lists it
 * with its reason. `onFailure(name)` runs after a failed one (a screenshot, say).
 */
export function createTally({ onFailure } = {}) {
  const counts = { passed: 0, failed: 0, skipped: 0 };
  async function step(name, fn, { allowPageErrors = [] } = {}) {
    try {
      await fn();
      const errors = unexpectedPageErrors(allowPageErrors);
      if (errors.length > 0) throw new Error(errors.join(' | '));
      counts.passed += 1;
      console.log(`ok - ${name}`);
    } catch (e) {
      const errors = unexpectedPageErrors(allowPageErrors);
      if (e instanceof Skip && errors.length === 0) {
        counts.skipped += 1;
        console.log(`skip - ${name}: ${e.message}`);
        return;
      }
      counts.failed += 1;
      const also = errors.length > 0 && !String(e?.message).includes(errors[0]) ? ` (and: ${errors.join(' | ')})` : '';
      console.log(`not ok - ${name}: ${e?.message ?? e}${also}`);
      try {
        await onFailure?.(name);
      } catch {
        // the failure is reported already
      }
    }
  }
  return { step, counts };
}

/**
 * Runs the script's `body`, then the cleanups; prints the tally's last line and ends
 * with a failure status when a step failed or the body stopped with an error.
 */
export async function run(tally, body) {
  try {
    await body();
  } catch (e) {
    tally.counts.failed += 1;
    console.log(`not ok - the script stopped: ${e?.stack ?? e}`);
  }
  const late = unexpectedPageErrors([]);
  if (late.length > 0) {
    tally.counts.failed += 1;
    console.log(`not ok - page errors after the last step: ${late.join(' | ')}`);
  }
  for (const fn of cleanups.reverse()) {
    try {
      await fn();
    } catch (e) {
      console.log(`# cleanup failed: ${e?.message ?? e}`);
    }
  }
  const { passed, failed, skipped } = tally.counts;
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed === 0 ? 0 : 1);
}

/**
 * What a journey script starts with: the back end from --headless, its artifacts folder
 * (under build/test-artifacts/ by default), numbered screenshots of the page that
 * `pageOf` gives (by default `context.page`) and a tally that keeps a screenshot of
 * each failed step.
 */
export function journeyContext(artifactsFolder, pageOf = null) {
  const context = {
    headless: headlessArg(path.join(BUILD, 'sorvanta-headless')),
    artifacts: artifactsArg(path.join(BUILD, 'test-artifacts', artifactsFolder)),
    page: null,
  };
  context.screenshot = screenshots(pageOf ?? (() => context.page), context.artifacts, { numbered: true, quiet: true });
  context.tally = createTally({ onFailure: (name) => context.screenshot(`failed-${slug(name)}`) });
  return context;
}

// The sizes below which the back end counts a model file as not downloaded.
const MODEL_FLOOR = 10_485_760;
const TOKENIZER_FLOOR = 102_400;

/** A varint of protobuf's wire format. */
function varint(n) {
  const bytes = [];
  for (; n >= 0x80; n = Math.floor(n / 128)) bytes.push((n % 128) | 0x80);
  bytes.push(n);
  return Buffer.from(bytes);
}

/**
 * The test model's files from `models`, put where the back end of `home` looks for the
 * model and padded past the download floors when they are smaller: the model with an
 * unknown length-delimited field (number 1000) that its reader skips, the tokenizer with
 * white space after its JSON.
 */
export function installTestModel(models, home) {
  const dir = path.join(home, '.sorvanta', 'models', 'multilingual-e5-small');
  mkdirSync(dir, { recursive: true });
  const model = readFileSync(path.join(models, 'model.onnx'));
  const modelPad = model.length < MODEL_FLOOR ? [Buffer.from([0xc2, 0x3e]), varint(MODEL_FLOOR), Buffer.alloc(MODEL_FLOOR)] : [];
  writeFileSync(path.join(dir, 'model.onnx'), Buffer.concat([model, ...modelPad]));
  const tokenizer = readFileSync(path.join(models, 'tokenizer.json'), 'utf8');
  writeFileSync(path.join(dir, 'tokenizer.json'), tokenizer + ' '.repeat(Math.max(0, TOKENIZER_FLOOR - tokenizer.length)));
}
