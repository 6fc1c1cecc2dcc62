#!/usr/bin/env node
// Browser smoke test: the built page in Chromium, served by the relay, talking to a
// headless back end. Checks that the page mounts, shows its regions, asks for the
// window to be shown, follows the system appearance and loads a local file.
//
//   node tests/browser/smoke.mjs [--headless PATH] [--screenshot FILE] [--chromium PATH]
//
// Without --headless the stand-in back end of the relay's tests answers.

import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startRelay } from '../relay.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, '..', '..');

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const headless = path.resolve(arg('--headless', process.env.SORVANTA_HEADLESS ?? path.join(here, '..', 'fake-headless.mjs')));
const screenshot = path.resolve(arg('--screenshot', path.join(frontend, '..', 'build', 'frontend-smoke.png')));
const chromiumPath = arg('--chromium', process.env.CHROMIUM ?? '/usr/bin/chromium');

// A 1×1 PNG to load through the asset route.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

let passed = 0;
let failed = 0;
async function check(name, fn) {
  try {
    await fn();
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`not ok - ${name}: ${e?.message ?? e}`);
  }
}
function assert(cond, message) {
  if (!cond) throw new Error(message);
}

const tmp = mkdtempSync(path.join(tmpdir(), 'sorvanta-smoke-'));
const pic = path.join(tmp, 'pixel one.png');
writeFileSync(pic, PNG);

const relay = await startRelay({
  headless,
  dist: path.join(frontend, 'dist'),
  port: 0,
  host: '127.0.0.1',
  pickFolder: null,
  extra: [],
});
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});

try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`);
  });

  await page.goto(relay.url);

  await check('the page mounts and shows its regions', async () => {
    await page.waitForSelector('.zq-app .zq-main .zq-statusbar', { timeout: 15000 });
    for (const cls of ['zq-sidebar', 'zq-brand', 'zq-toolbar', 'zq-breadcrumb', 'zq-toolbar-fixed', 'zq-privacy-badge']) {
      assert((await page.locator(`.${cls}`).count()) === 1, `missing .${cls}`);
    }
  });

  await check('the window is shown and titled once mounted', async () => {
    await page.waitForFunction(
      async (url) => {
        const s = await (await fetch(url + '__relay/state')).json();
        return s.shown === true && s.title !== null;
      },
      relay.url,
      { timeout: 5000 },
    );
    const state = relay.state;
    assert(state.title === 'Sorvanta', `title ${state.title}`);
  });

  await check('the platform is marked on the root element', async () => {
    await page.waitForFunction(() => document.documentElement.hasAttribute('data-os'), null, { timeout: 10000 });
  });

  await check('the sidebar is 232 pixels wide and the status bar sits at the bottom', async () => {
    const side = await page.locator('.zq-sidebar').boundingBox();
    const bar = await page.locator('.zq-statusbar').boundingBox();
    assert(side && Math.round(side.width) === 232, `sidebar width ${side?.width}`);
    assert(bar && Math.round(bar.y + bar.height) === 800, `status bar ends at ${bar && bar.y + bar.height}`);
  });

  await check('tokens follow the system appearance without a reload', async () => {
    const bg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await page.emulateMedia({ colorScheme: 'light' });
    const light = await bg();
    await page.emulateMedia({ colorScheme: 'dark' });
    const dark = await bg();
    assert(light === 'rgb(250, 250, 251)', `light background ${light}`);
    assert(dark === 'rgb(10, 10, 12)', `dark background ${dark}`);
    const accent = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim());
    assert(accent === '#6366f1', `accent ${accent}`);
    await page.emulateMedia({ colorScheme: 'light' });
  });

  await check('a local file loads as an image through the asset route', async () => {
    const size = await page.evaluate(
      (src) =>
        new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img.naturalWidth);
          img.onerror = () => reject(new Error('image failed'));
          img.src = src;
        }),
      relay.url + 'asset/' + encodeURIComponent(pic),
    );
    assert(size === 1, `width ${size}`);
  });

  await check('no script errors or policy violations', async () => {
    assert(problems.length === 0, problems.join(' | '));
  });

  mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);
} finally {
  await browser.close();
  await relay.close();
  rmSync(tmp, { recursive: true, force: true });
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
