#!/usr/bin/env node
// Browser journey: the built page in Chromium, served by the relay, against the real
// headless back end started in a temporary home folder with a small tree of files.
// Sees the first listing, opens a folder, goes back, switches the language and sees
// the texts change; the choice survives a reload. Screenshots of each step are kept.
//
//   node tests/browser/journey.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/journey] [--chromium /usr/bin/chromium]
//
// When the back end cannot list folders yet, the journey is skipped with a message.

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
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

const headless = path.resolve(arg('--headless', process.env.SORVANTA_HEADLESS ?? path.join(frontend, '..', 'build', 'sorvanta-headless')));
const artifacts = path.resolve(arg('--artifacts', path.join(frontend, '..', 'build', 'test-artifacts', 'journey')));
const chromiumPath = arg('--chromium', process.env.CHROMIUM ?? '/usr/bin/chromium');

let passed = 0;
let failed = 0;
let page = null;
let shot = 0;

async function screenshot(name) {
  if (!page) return;
  shot += 1;
  const file = path.join(artifacts, `${String(shot).padStart(2, '0')}-${name}.png`);
  await page.screenshot({ path: file }).catch(() => {});
}

async function step(name, fn) {
  try {
    await fn();
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`not ok - ${name}: ${e?.message ?? e}`);
    await screenshot(`failed-${name.replace(/[^a-z0-9]+/gi, '-').toLowerCase()}`);
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// The fixture: a home folder whose desktop holds a folder, a file, and a name that looks like markup.
const tmp = mkdtempSync(path.join(tmpdir(), 'sorvanta-journey-'));
const home = path.join(tmp, 'home');
const desktop = path.join(home, 'Desktop');
const MARKUP_NAME = '<b>bold & <img src=x onerror=alert(1)>.txt';
mkdirSync(path.join(desktop, 'Projects'), { recursive: true });
mkdirSync(path.join(home, 'Documents'), { recursive: true });
writeFileSync(path.join(desktop, 'notes.txt'), 'journey notes\n');
writeFileSync(path.join(desktop, MARKUP_NAME), 'not markup\n');
writeFileSync(path.join(desktop, 'Projects', 'plan.md'), '# Plan\n');
writeFileSync(path.join(home, 'Documents', 'report.txt'), 'report\n');

// The headless host inherits this process's environment: its home folder is the fixture,
// and the system locale is English, so the page starts in English.
process.env.HOME = home;
process.env.LANGUAGE = 'en_US';
process.env.LANG = 'en_US.UTF-8';
delete process.env.LC_ALL;
delete process.env.LC_MESSAGES;

mkdirSync(artifacts, { recursive: true });

const relay = await startRelay({
  headless,
  dist: path.join(frontend, 'dist'),
  port: 0,
  host: '127.0.0.1',
  pickFolder: null,
  extra: [],
});

async function ipc(cmd, args = {}) {
  const res = await fetch(relay.url + 'ipc', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ id: 1, cmd, args }),
  });
  return res.json();
}

let browser = null;
let skipped = 0;
try {
  const probe = await ipc('list_directory', { path: home });
  const platform = await ipc('get_platform_info');
  const missing = [probe, platform].find((a) => typeof a.err === 'string' && a.err.includes('not implemented'));
  if (missing) {
    skipped = 1;
    console.log(`SKIP - browser journey: the back end answers "${missing.err}"; it needs list_directory and get_platform_info`);
  } else {
    browser = await chromium.launch({
      executablePath: chromiumPath,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--lang=en-US'],
    });
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US' });
    page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(m.text());
    });
    page.on('dialog', (d) => {
      problems.push(`dialog: ${d.message()}`);
      void d.dismiss();
    });

    const item = (name) => page.locator('[data-region="files"] [data-path]').filter({ hasText: name });
    const listed = async () =>
      page.locator('[data-region="files"] [data-path]').evaluateAll((els) => els.map((e) => e.textContent.trim()));

    await page.goto(relay.url);

    await step('starts in the desktop folder and lists its entries by name', async () => {
      await item('notes.txt').first().waitFor({ timeout: 15000 });
      const names = await listed();
      assert(JSON.stringify(names) === JSON.stringify(['Projects', MARKUP_NAME, 'notes.txt']), `listed ${JSON.stringify(names)}`);
      const crumbs = await page.locator('.zq-crumb').allTextContents();
      assert(crumbs[crumbs.length - 1] === 'Desktop', `breadcrumb ${crumbs.join(' ')}`);
      const status = await page.locator('.zq-statusbar').textContent();
      assert(status.includes('3 items'), `status bar "${status}"`);
      await screenshot('listing');
    });

    await step('shows a file name that looks like markup as text', async () => {
      assert((await item(MARKUP_NAME).count()) === 1, 'name not shown as text');
      assert((await page.locator('[data-region="files"] b, [data-region="files"] img[src="x"]').count()) === 0, 'name became markup');
    });

    await step('the sidebar shows the places, the tags and the language picker in English', async () => {
      for (const text of ['Locations', 'Home', 'Desktop', 'Documents', 'Recently Deleted', 'Tags', 'Work', 'Language']) {
        assert((await page.locator('.zq-sidebar').getByText(text, { exact: true }).count()) >= 1, `missing "${text}"`);
      }
      assert((await page.locator('.zq-storage-text').textContent()).includes(' / '), 'no storage figures');
    });

    await step('opens a folder with a click', async () => {
      await item('Projects').click();
      await item('plan.md').waitFor({ timeout: 10000 });
      const crumbs = await page.locator('.zq-crumb').allTextContents();
      assert(crumbs[crumbs.length - 1] === 'Projects', `breadcrumb ${crumbs.join(' ')}`);
      assert(await page.locator('[data-nav="back"]').isEnabled(), 'back is disabled');
      await screenshot('folder');
    });

    await step('goes back to the desktop, and forward is offered', async () => {
      await page.locator('[data-nav="back"]').click();
      await item('notes.txt').waitFor({ timeout: 10000 });
      assert((await item('plan.md').count()) === 0, 'still listing the folder');
      assert(await page.locator('[data-nav="forward"]').isEnabled(), 'forward is disabled');
      await screenshot('back');
    });

    await step('a sidebar place lists its folder', async () => {
      await page.locator('.zq-sidebar .zq-nav', { hasText: 'Documents' }).click();
      await item('report.txt').waitFor({ timeout: 10000 });
      await page.locator('[data-nav="up"]').click();
      await item('Desktop').waitFor({ timeout: 10000 });
    });

    await step('the collapsed sidebar keeps every place reachable through its icon', async () => {
      await page.locator('.zq-sidebar-toggle').click();
      await page.waitForFunction(() => document.querySelector('.zq-app')?.classList.contains('zq-sidebar-collapsed'));
      const places = page.locator('[data-region="locations"] .zq-nav');
      assert((await places.count()) === 8, `places ${await places.count()}`);
      assert((await page.locator('[data-region="tags"]').count()) === 0, 'tags still shown');
      await screenshot('collapsed');
      await places.filter({ has: page.locator('.zq-nav-icon.documents') }).click();
      await item('report.txt').waitFor({ timeout: 10000 });
      await page.locator('.zq-sidebar-toggle').click();
      await page.locator('[data-nav="back"]').click();
      await item('Desktop').waitFor({ timeout: 10000 });
    });

    await step('switching the language changes the texts and the window title', async () => {
      await page.locator('.zq-lang-trigger').click();
      await page.locator('.zq-lang-item', { hasText: '简体中文' }).click();
      await page.locator('.zq-sidebar').getByText('位置', { exact: true }).waitFor({ timeout: 5000 });
      for (const text of ['主目录', '桌面', '文稿', '最近删除', '标签', '语言']) {
        assert((await page.locator('.zq-sidebar').getByText(text, { exact: true }).count()) >= 1, `missing "${text}"`);
      }
      const status = await page.locator('.zq-statusbar').textContent();
      assert(status.includes('项'), `status bar "${status}"`);
      await page.waitForFunction(
        async (url) => (await (await fetch(url + '__relay/state')).json()).title === 'Sorvanta文件星匣',
        relay.url,
        { timeout: 5000 },
      );
      const stored = await page.evaluate(() => localStorage.getItem('sorvanta-locale'));
      assert(stored === 'zh', `stored ${stored}`);
      await screenshot('chinese');
    });

    await step('the chosen language survives a reload', async () => {
      await page.reload();
      await page.locator('.zq-sidebar').getByText('位置', { exact: true }).waitFor({ timeout: 15000 });
      await item('notes.txt').waitFor({ timeout: 10000 });
      await page.locator('.zq-lang-trigger').click();
      await page.locator('.zq-lang-item', { hasText: 'Deutsch' }).click();
      await page.locator('.zq-sidebar').getByText('Orte', { exact: true }).waitFor({ timeout: 5000 });
      await screenshot('german');
    });

    await step('no script errors', async () => {
      assert(problems.length === 0, problems.join(' | '));
    });
  }
} finally {
  await browser?.close();
  await relay.close();
  rmSync(tmp, { recursive: true, force: true });
}

console.log(`screenshots: ${artifacts}`);
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
process.exit(failed === 0 ? 0 : 1);
