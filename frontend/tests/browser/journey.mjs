#!/usr/bin/env node
// Browser journey: the built page in Chromium, served by the relay, against the real
// headless back end started in a temporary home folder with a small tree of files.
// Sees the first listing, opens a folder, goes back, switches the language and sees
// the texts change; the choice survives a reload. Screenshots of each step are kept.
//
//   node tests/browser/journey.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/journey] [--chromium /usr/bin/chromium]

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { assert, backendEnvironment, journeyContext, launchBrowser, openPage, run, startBackend, tempDir } from './harness.mjs';

let page = null;
const { headless, artifacts, screenshot, tally } = journeyContext('journey', () => page);

await run(tally, async () => {
  // The fixture: a home folder whose desktop holds a folder, a file, and a name that looks like markup.
  const tmp = tempDir('sorvanta-journey-');
  const home = path.join(tmp, 'home');
  const desktop = path.join(home, 'Desktop');
  const MARKUP_NAME = '<b>bold & <img src=x onerror=alert(1)>.txt';
  mkdirSync(path.join(desktop, 'Projects'), { recursive: true });
  mkdirSync(path.join(home, 'Documents'), { recursive: true });
  writeFileSync(path.join(desktop, 'notes.txt'), 'journey notes\n');
  writeFileSync(path.join(desktop, MARKUP_NAME), 'not markup\n');
  writeFileSync(path.join(desktop, 'Projects', 'plan.md'), '# Plan\n');
  writeFileSync(path.join(home, 'Documents', 'report.txt'), 'report\n');

  // The headless host's home folder is the fixture, and its system locale English,
  // so the page starts in English.
  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(headless);

  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', dialogs: true });
  page = opened.page;
  const problems = opened.problems;

  const item = (name) => page.locator('[data-region="files"] [data-path]').filter({ hasText: name });
  const listed = async () => page.locator('[data-region="files"] [data-path]').evaluateAll((els) => els.map((e) => e.textContent.trim()));

  await page.goto(relay.url);

  await tally.step('starts in the desktop folder and lists its entries by name', async () => {
    await item('notes.txt').first().waitFor({ timeout: 15000 });
    const names = await listed();
    assert(JSON.stringify(names) === JSON.stringify(['Projects', MARKUP_NAME, 'notes.txt']), `listed ${JSON.stringify(names)}`);
    const crumbs = await page.locator('.zq-crumb').allTextContents();
    assert(crumbs[crumbs.length - 1] === 'Desktop', `breadcrumb ${crumbs.join(' ')}`);
    const status = await page.locator('.zq-statusbar').textContent();
    assert(status.includes('3 items'), `status bar "${status}"`);
    await screenshot('listing');
  });

  await tally.step('shows a file name that looks like markup as text', async () => {
    assert((await item(MARKUP_NAME).count()) === 1, 'name not shown as text');
    assert((await page.locator('[data-region="files"] b, [data-region="files"] img[src="x"]').count()) === 0, 'name became markup');
  });

  await tally.step('the sidebar shows the places, the tags and the language picker in English', async () => {
    for (const text of ['Locations', 'Home', 'Desktop', 'Documents', 'Recently Deleted', 'Tags', 'Work', 'Language']) {
      assert((await page.locator('.zq-sidebar').getByText(text, { exact: true }).count()) >= 1, `missing "${text}"`);
    }
    const figures = await page.locator('.zq-storage-text').textContent();
    assert(/ used of /.test(figures), `no storage figures saying what they count: "${figures}"`);
    for (const volume of await page.locator('.zq-volume-text').allTextContents()) {
      assert(/ free of /.test(volume), `a volume's figures do not say what they count: "${volume}"`);
    }
  });

  await tally.step('opens a folder with a click', async () => {
    await item('Projects').click();
    await item('plan.md').waitFor({ timeout: 10000 });
    const crumbs = await page.locator('.zq-crumb').allTextContents();
    assert(crumbs[crumbs.length - 1] === 'Projects', `breadcrumb ${crumbs.join(' ')}`);
    assert(await page.locator('[data-nav="back"]').isEnabled(), 'back is disabled');
    await screenshot('folder');
  });

  await tally.step('goes back to the desktop, and forward is offered', async () => {
    await page.locator('[data-nav="back"]').click();
    await item('notes.txt').waitFor({ timeout: 10000 });
    assert((await item('plan.md').count()) === 0, 'still listing the folder');
    assert(await page.locator('[data-nav="forward"]').isEnabled(), 'forward is disabled');
    await screenshot('back');
  });

  await tally.step('a sidebar place lists its folder', async () => {
    await page.locator('.zq-sidebar .zq-nav', { hasText: 'Documents' }).click();
    await item('report.txt').waitFor({ timeout: 10000 });
    await page.locator('[data-nav="up"]').click();
    await item('Desktop').waitFor({ timeout: 10000 });
  });

  await tally.step('the collapsed sidebar keeps every place reachable through its icon', async () => {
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

  await tally.step('switching the language changes the texts and the window title', async () => {
    await page.locator('.zq-lang-trigger').click();
    await page.locator('.zq-lang-item', { hasText: '简体中文' }).click();
    await page.locator('.zq-sidebar').getByText('位置', { exact: true }).waitFor({ timeout: 5000 });
    for (const text of ['主目录', '桌面', '文稿', '最近删除', '标签', '语言']) {
      assert((await page.locator('.zq-sidebar').getByText(text, { exact: true }).count()) >= 1, `missing "${text}"`);
    }
    const status = await page.locator('.zq-statusbar').textContent();
    assert(status.includes('项'), `status bar "${status}"`);
    await page.waitForFunction(async (url) => (await (await fetch(url + '__relay/state')).json()).title === 'Sorvanta文件星匣', relay.url, {
      timeout: 5000,
    });
    const stored = await page.evaluate(() => localStorage.getItem('sorvanta-locale'));
    assert(stored === 'zh', `stored ${stored}`);
    await screenshot('chinese');
  });

  await tally.step('the chosen language survives a reload', async () => {
    await page.reload();
    await page.locator('.zq-sidebar').getByText('位置', { exact: true }).waitFor({ timeout: 15000 });
    await item('notes.txt').waitFor({ timeout: 10000 });
    await page.locator('.zq-lang-trigger').click();
    await page.locator('.zq-lang-item', { hasText: 'Deutsch' }).click();
    await page.locator('.zq-sidebar').getByText('Orte', { exact: true }).waitFor({ timeout: 5000 });
    await screenshot('german');
  });

  await tally.step('no script errors', async () => {
    assert(problems.length === 0, problems.join(' | '));
  });
  console.log(`screenshots: ${artifacts}`);
});
