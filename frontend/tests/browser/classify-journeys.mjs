#!/usr/bin/env node
// Classification journeys against the real headless back end in a temporary home folder
// with the test embedding model: classify a folder by type, rename a category (an unsafe
// name refused), move the files by the plan and find them on disk; tag another folder
// and see the tags in the sidebar; classify by a custom scheme. Screenshots are kept.
//
//   node tests/browser/classify-journeys.mjs --headless ../build/sorvanta-headless
//        [--models ../build/test-models] [--artifacts ../build/test-artifacts/classify]
//        [--chromium /usr/bin/chromium]

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  assert,
  backendEnvironment,
  cliArg,
  installTestModel,
  journeyContext,
  launchBrowser,
  openPage,
  run,
  Skip,
  startBackend,
  tempDir,
} from './harness.mjs';

const models = path.resolve(cliArg('--models', path.join(BUILD, 'test-models')));

let page = null;
const { headless, screenshot: shot, tally } = journeyContext('classify', () => page);

/** A folder of small files of several kinds. */
function fillFolder(dir, names) {
  mkdirSync(dir, { recursive: true });
  for (const name of names) writeFileSync(path.join(dir, name), `${name} contents\n`);
}

await run(tally, async () => {
  const home = path.join(tempDir('sorvanta-classify-'), 'home');
  const desktop = path.join(home, 'Desktop');
  const inbox = path.join(desktop, 'Inbox');
  const tagged = path.join(desktop, 'Tagged');
  const custom = path.join(desktop, 'Custom');
  fillFolder(inbox, ['holiday.jpg', 'screenshot.png', 'song.mp3', 'clip.mp4', 'notes.txt', 'budget.xlsx']);
  fillFolder(tagged, ['portrait.jpg', 'sunset.png', 'memo.txt']);
  fillFolder(custom, ['invoice-march.txt', 'invoice-april.txt', 'beach-photos.jpg']);
  installTestModel(models, home);

  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(headless);
  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', failedResponses: true });
  page = opened.page;

  const rows = '[data-region="files"] [data-path]';
  const row = (name) => page.locator(rows).filter({ hasText: name }).first();
  const dialog = (name) => page.locator(`[data-dialog="${name}"]`);
  const view = page.locator('[data-view="ai-classify"]');
  const toast = page.locator('.zq-toast:not(.busy)');
  const categoryKeys = () =>
    view.locator('[data-category]').evaluateAll((els) => els.map((e) => e.dataset.category).filter((k) => !k.startsWith('__')));

  /** Lists `dir` (a folder on the desktop) in the file view. */
  async function openFolder(name) {
    await page.locator('[data-crumb]').filter({ hasText: 'Desktop' }).first().click();
    await row(name).dblclick();
    await page.locator('.zq-crumb').filter({ hasText: name }).first().waitFor({ timeout: 10000 });
  }

  /** The strategy dialog through the toolbar's AI assistant. */
  async function openStrategy() {
    const hub = page.locator('[data-region="ai-button"] button').first();
    if ((await hub.count()) === 0) throw new Skip('the toolbar has no AI assistant to start from yet');
    await hub.click();
    await page.getByRole('button', { name: 'Start Smart Organize' }).click();
    await dialog('ai-strategy').waitFor({ timeout: 5000 });
  }

  /** Chooses a strategy (and a scheme) in the open dialog, starts, and waits for the plan. */
  async function classify(strategy, scheme) {
    await dialog('ai-strategy').locator(`[data-strategy="${strategy}"]`).click();
    if (scheme !== undefined) await dialog('ai-strategy').locator('[data-custom-scheme]').fill(scheme);
    await dialog('ai-strategy').locator('[data-mode="tag"]').click();
    await dialog('ai-strategy').locator('[data-action="start-analysis"]').click();
    await view.waitFor({ timeout: 5000 });
    await page.locator('[data-classifying]').waitFor({ state: 'detached', timeout: 60000 });
    const failure = view.locator('[data-classify-error]');
    if ((await failure.count()) > 0) throw new Error(`classification failed: ${await failure.textContent()}`);
    await view.locator('[data-figure="files"]').waitFor({ timeout: 5000 });
  }

  await page.goto(relay.url);
  await row('Inbox').waitFor({ timeout: 15000 });

  await tally.step('classifies a folder by type and shows the plan', async () => {
    await openFolder('Inbox');
    await openStrategy();
    await shot('strategy-dialog');
    await classify('by-type');
    const files = await view.locator('[data-figure="files"]').textContent();
    assert(files === '6', `files figure ${files}`);
    assert((await categoryKeys()).length > 0, 'no category in the plan');
    await shot('plan-by-type');
  });

  await tally.step('refuses an unsafe category name, then renames the largest category', async () => {
    await view.waitFor({ timeout: 1000 }).catch(() => {
      throw new Skip('no plan to edit');
    });
    const first = view.locator('[data-category]:not([data-category^="__"])').first();
    const before = await first.getAttribute('data-category');
    await first.locator('[data-action="rename-category"]').click();
    await first.locator('[data-rename-input]').fill('../escape');
    await first.locator('[data-rename-input]').press('Enter');
    await toast.filter({ hasText: 'cannot contain' }).waitFor({ timeout: 5000 });
    assert((await categoryKeys()).includes(before), 'the plan changed after an unsafe name');
    await first.locator('[data-action="rename-category"]').click();
    await first.locator('[data-rename-input]').fill('Invoices');
    await first.locator('[data-rename-input]').press('Enter');
    await view.locator('[data-category="Invoices"]').waitFor({ timeout: 5000 });
    assert(!(await categoryKeys()).includes(before), `${before} still in the plan`);
    await shot('renamed');
  });

  await tally.step('moves the files by the plan into their category folders', async () => {
    await view.waitFor({ timeout: 1000 }).catch(() => {
      throw new Skip('no plan to carry out');
    });
    await view.locator('[data-plan-mode="move"]').click();
    const moves = await view
      .locator('[data-category]:not([data-category^="__"]) [data-item-path]')
      .evaluateAll((els) =>
        els.map((e) => [e.dataset.itemPath, e.querySelector('.zq-classify-row-target').textContent.replace(/^→ /, '')]),
      );
    assert(
      moves.some(([, target]) => target === path.join(inbox, 'Invoices')),
      `no move into Invoices: ${JSON.stringify(moves)}`,
    );
    await view.locator('[data-action="confirm-plan"]').click();
    await dialog('classify-move-confirm').waitFor({ timeout: 5000 });
    const detail = await dialog('classify-move-confirm').locator('[data-move-detail]').textContent();
    assert(detail.startsWith(`${moves.length} files`), `confirmation "${detail}"`);
    await shot('move-confirm');
    await dialog('classify-move-confirm').locator('[data-action="confirm-move"]').click();
    await view.waitFor({ state: 'detached', timeout: 20000 });
    await toast.filter({ hasText: `${moves.length} files moved` }).waitFor({ timeout: 5000 });
    for (const [from, target] of moves) {
      const moved = path.join(target, path.basename(from));
      assert(existsSync(moved) && !existsSync(from), `${from} not moved to ${moved}`);
    }
    await row('Invoices').waitFor({ timeout: 10000 });
    await shot('moved');
  });

  await tally.step('tags another folder by the plan and shows the tags in the sidebar', async () => {
    await openFolder('Tagged');
    await openStrategy();
    await classify('by-type');
    const keys = await categoryKeys();
    await view.locator('[data-action="confirm-plan"]').click();
    await view.locator('[data-tagged]').waitFor({ timeout: 20000 });
    for (const key of keys) await page.locator(`[data-region="tags"] [data-tag="${key}"]`).waitFor({ timeout: 5000 });
    await shot('tagged');
    await view.locator('[data-action="view-tagged"]').click();
    await page.locator('.zq-tag-badge').waitFor({ timeout: 5000 });
    await shot('tag-filter');
  });

  await tally.step('classifies a folder by a custom scheme', async () => {
    await page
      .locator('.zq-tag-badge button')
      .click()
      .catch(() => {});
    await openFolder('Custom');
    await openStrategy();
    await classify('custom', 'Photos\nBills: invoice, receipt');
    const keys = await categoryKeys();
    assert(keys.includes('Bills'), `custom categories ${keys.join(', ')}`);
    const bills = await view.locator('[data-category="Bills"] [data-item-path]').count();
    assert(bills === 2, `${bills} files under Bills`);
    await shot('plan-custom');
  });

  assert(opened.problems.length === 0, `page errors: ${opened.problems.join('; ')}`);
});
