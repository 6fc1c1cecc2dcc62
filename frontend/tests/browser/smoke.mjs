#!/usr/bin/env node
// Browser smoke test: the built page in Chromium, served by the relay, talking to a
// headless back end. Checks that the page mounts, shows its regions, asks for the
// window to be shown, follows the system appearance and loads a local file.
//
//   node tests/browser/smoke.mjs [--headless PATH] [--screenshot FILE] [--chromium PATH]
//
// Without --headless the stand-in back end of the relay's tests answers.

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  FAKE_HEADLESS,
  assert,
  backendEnvironment,
  cliArg,
  createTally,
  headlessArg,
  launchBrowser,
  openPage,
  run,
  startBackend,
  tempDir,
} from './harness.mjs';

const headless = headlessArg(FAKE_HEADLESS);
const screenshot = path.resolve(cliArg('--screenshot', path.join(BUILD, 'frontend-smoke.png')));

// A 1×1 PNG to load through the asset route.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const tally = createTally();

await run(tally, async () => {
  const tmp = tempDir('sorvanta-smoke-');
  const pic = path.join(tmp, 'pixel one.png');
  writeFileSync(pic, PNG);
  // The back end sees a home folder of its own, never the real one.
  const home = path.join(tmp, 'home');
  mkdirSync(home);
  backendEnvironment({ home });
  const { relay } = await startBackend(headless);
  const { page, problems } = await openPage(await launchBrowser(), { failedResponses: true });

  await page.goto(relay.url);

  await tally.step('the page mounts and shows its regions', async () => {
    await page.waitForSelector('.zq-app .zq-main .zq-statusbar', { timeout: 15000 });
    for (const cls of ['zq-sidebar', 'zq-brand', 'zq-toolbar', 'zq-breadcrumb', 'zq-toolbar-fixed', 'zq-privacy-badge']) {
      assert((await page.locator(`.${cls}`).count()) === 1, `missing .${cls}`);
    }
  });

  await tally.step('the window is shown and titled once mounted', async () => {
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

  await tally.step('the platform is marked on the root element', async () => {
    await page.waitForFunction(() => document.documentElement.hasAttribute('data-os'), null, { timeout: 10000 });
  });

  await tally.step('the sidebar is 232 pixels wide and the status bar sits at the bottom', async () => {
    const side = await page.locator('.zq-sidebar').boundingBox();
    const bar = await page.locator('.zq-statusbar').boundingBox();
    assert(side && Math.round(side.width) === 232, `sidebar width ${side?.width}`);
    assert(bar && Math.round(bar.y + bar.height) === 800, `status bar ends at ${bar && bar.y + bar.height}`);
  });

  await tally.step('tokens follow the system appearance without a reload', async () => {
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

  await tally.step('a local file loads as an image through the asset route', async () => {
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

  await tally.step('no script errors or policy violations', async () => {
    assert(problems.length === 0, problems.join(' | '));
  });

  mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);
});
