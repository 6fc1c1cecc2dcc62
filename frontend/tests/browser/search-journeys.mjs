#!/usr/bin/env node
// Search journeys against the real headless back end in a temporary home folder:
// a name search whose rows stream in and page with "Load More", and a content
// search whose match is highlighted whole even after an emoji. Screenshots are kept.
//
//   node tests/browser/search-journeys.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/search] [--chromium /usr/bin/chromium]

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { assert, backendEnvironment, journeyContext, launchBrowser, openPage, run, startBackend, tempDir } from './harness.mjs';

let page = null;
const { headless, screenshot, tally } = journeyContext('search', () => page);
const NAME_MATCHES = 620;

await run(tally, async () => {
  // The fixture: a desktop with many "report" files spread over folders, and one
  // text file whose matching line starts with an emoji.
  const home = path.join(tempDir('sorvanta-search-'), 'home');
  const desktop = path.join(home, 'Desktop');
  for (let d = 0; d < 4; d++) {
    const dir = path.join(desktop, `batch${d}`);
    mkdirSync(dir, { recursive: true });
    for (let i = 0; i < NAME_MATCHES / 4; i++) writeFileSync(path.join(dir, `report-${d}-${i}.txt`), 'x\n');
  }
  writeFileSync(path.join(desktop, 'diary.txt'), 'first line\n😀 the zebra crossing\n');
  const twins = path.join(desktop, 'twins');
  mkdirSync(twins, { recursive: true });
  for (const name of ['memo.txt', 'memo copy.txt', 'memo again.txt']) writeFileSync(path.join(twins, name), 'same bytes '.repeat(400));
  for (const name of ['song.mp3', 'song (1).mp3']) writeFileSync(path.join(twins, name), 'tune '.repeat(100));
  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(headless);
  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', failedResponses: true });
  page = opened.page;
  await page.goto(relay.url);
  await page.locator('[data-path]').filter({ hasText: 'diary.txt' }).first().waitFor({ timeout: 15000 });
  const box = page.locator('[data-search-input]');

  await tally.step('a name search streams its results and pages them with Load More', async () => {
    await box.fill('report');
    await page.locator(`[data-result-count="${NAME_MATCHES}"]`).waitFor({ timeout: 20000 });
    await page.locator('[data-searching]').waitFor({ state: 'detached', timeout: 20000 });
    const more = page.locator('[data-load-more]');
    const label = await more.textContent();
    assert(label.includes(`Load More · shown 500/${NAME_MATCHES}`), `load more "${label}"`);
    await screenshot('name-search');
    await more.click();
    await more.waitFor({ state: 'detached', timeout: 5000 });
  });

  await tally.step('a content search highlights the whole match after an emoji', async () => {
    await page.locator('[data-content-toggle]').click();
    await box.fill('zebra');
    const mark = page.locator('.zq-content-row mark');
    await mark.waitFor({ timeout: 20000 });
    assert((await mark.textContent()) === 'zebra', `highlighted "${await mark.textContent()}"`);
    const line = await page.locator('.zq-content-match-snippet').textContent();
    assert(line.includes('😀 the zebra crossing'), `line "${line}"`);
    await screenshot('content-search');
  });

  await tally.step('clearing the box goes back to the listing', async () => {
    await page.locator('.zq-search-clear').click();
    await page.locator('[data-view="search"]').waitFor({ state: 'detached', timeout: 5000 });
    assert((await box.inputValue()) === '', 'box not empty');
  });

  await tally.step('opens a folder from the results and comes back with the return bar', async () => {
    await page.locator('[data-content-toggle]').click();
    await box.fill('batch2');
    const row = page.locator('[data-view="search"] [data-path]').filter({ hasText: 'batch2' }).first();
    await row.waitFor({ timeout: 20000 });
    await row.click();
    await page.locator('[data-region="files"] [data-path]').filter({ hasText: 'report-2-0.txt' }).first().waitFor({ timeout: 10000 });
    const back = page.locator('[data-return-bar] button').first();
    assert((await back.textContent()) === 'Back to Search Results', `return bar "${await back.textContent()}"`);
    await screenshot('return-bar');
    await back.click();
    await row.waitFor({ timeout: 5000 });
    assert((await box.inputValue()) === 'batch2', 'query not restored');
    await page.locator('[data-action="search-back"]').click();
    await page.locator('.zq-crumb').filter({ hasText: 'batch2' }).first().waitFor({ timeout: 5000 });
    await page.locator('[data-nav="up"]').click();
    await page.locator('[data-region="files"] [data-path]').filter({ hasText: 'twins' }).first().waitFor({ timeout: 10000 });
  });

  await tally.step('finds duplicates in a folder and cleans them, keeping one of each', async () => {
    await page.locator('[data-path]').filter({ hasText: 'twins' }).first().dblclick();
    await page.locator('[data-path]').filter({ hasText: 'song.mp3' }).first().waitFor({ timeout: 10000 });
    await page.locator('[data-action="dedup"]').click();
    await page.locator('[data-view="duplicates"] [data-group]').nth(1).waitFor({ timeout: 20000 });
    await page.locator('[data-scanning]').waitFor({ state: 'detached', timeout: 20000 });
    const figures = await page.locator('[data-figure]').allTextContents();
    assert(figures[0] === '2' && figures[1] === '5', `figures ${figures.join(' ')}`);
    const firstGroup = await page.locator('[data-group]').first().textContent();
    assert(firstGroup.includes('×3'), `largest group first: ${firstGroup}`);
    await screenshot('duplicates');
    // One unkept copy goes alone; the group keeps the same file.
    const memos = page.locator('[data-group]').first().locator('[data-dup-path]');
    const keptBefore = await page.locator('[data-group]').first().locator('.zq-dup-row.kept').getAttribute('data-dup-path');
    const unkept = page.locator('[data-group]').first().locator('.zq-dup-row:not(.kept)').first();
    const gone = await unkept.getAttribute('data-dup-path');
    await unkept.locator('[data-action="delete-one"]').click();
    const single = await page.locator('[data-dialog="single-delete"]').textContent();
    assert(single.includes(gone), `single confirmation "${single}"`);
    await page.locator('[data-dialog="single-delete"] [data-action="confirm-delete"]').click();
    await page.waitForFunction((p) => !document.querySelector(`[data-dup-path="${p}"]`), gone, { timeout: 10000 });
    assert((await memos.count()) === 2, `memo copies left: ${await memos.count()}`);
    const keptAfter = await page.locator('[data-group]').first().locator('.zq-dup-row.kept').getAttribute('data-dup-path');
    assert(keptAfter === keptBefore, `kept ${keptAfter}, was ${keptBefore}`);
    await page.locator('[data-action="clean-all"]').click();
    const confirm = await page.locator('[data-dialog="multi-delete"]').textContent();
    assert(confirm.includes('2 files') && confirm.includes('Estimated freed space'), `confirmation "${confirm}"`);
    await screenshot('duplicates-confirm');
    await page.locator('[data-dialog="multi-delete"] [data-action="confirm-delete"]').click();
    await page.locator('[data-view="duplicates"]').waitFor({ state: 'detached', timeout: 5000 });
    await page.waitForFunction(() => document.querySelectorAll('[data-region="files"] [data-path]').length === 2, null, { timeout: 10000 });
    const left = await page.locator('[data-region="files"] [data-path]').allTextContents();
    assert(left.some((n) => n.includes('memo')) && left.some((n) => n.includes('song')), `left ${left.join(', ')}`);
    await screenshot('duplicates-cleaned');
  });

  await tally.step('the storage view shows the kinds, lists one and trashes a selected file', async () => {
    await page.locator('[data-region="storage"] [role="button"]').click();
    await page.locator('[data-view="storage-analysis"]').waitFor({ timeout: 30000 });
    const text = page.locator('[data-kind="text"]');
    await text.waitFor({ timeout: 5000 });
    assert((await text.textContent()).includes('Text'), `text category "${await text.textContent()}"`);
    await screenshot('storage');
    await text.click();
    await page.locator('[data-kind-list] [data-storage-path]').first().waitFor({ timeout: 20000 });
    await page.waitForFunction(() => !document.querySelector('[data-kind-badge]')?.textContent.includes('Analyzing'), null, {
      timeout: 20000,
    });
    const badge = await page.locator('[data-kind-badge]').textContent();
    assert(/Category Filter: Text \(\d+ files\)/.test(badge), `badge "${badge}"`);
    // Only the body scrolls: the header stays at the top of the panel, in front.
    const head = page.locator('[data-view="storage-analysis"] .zq-result-head');
    const before = await head.boundingBox();
    const scrolled = await page.locator('[data-view="storage-analysis"] .zq-result-body').evaluate((body) => {
      body.scrollTop = body.scrollHeight;
      return body.scrollTop;
    });
    const after = await head.boundingBox();
    const onTop = await page.evaluate(
      ([x, y]) => Boolean(document.elementFromPoint(x, y)?.closest('.zq-result-head')),
      [after.x + 4, after.y + after.height / 2],
    );
    assert(scrolled > 0 && after.y === before.y && after.y >= 0 && onTop, `header ${before.y} → ${after.y}, body scrolled ${scrolled}`);
    await screenshot('storage-scrolled');
    const diary = page.locator('[data-kind-list] [data-storage-path$="diary.txt"]');
    await diary.click();
    const bar = await page.locator('[data-selection-bar]').textContent();
    assert(bar.includes('1 selected') && bar.includes('Estimated freed space'), `bar "${bar}"`);
    await screenshot('storage-kind-list');
    await page.locator('[data-action="delete-selection"]').click();
    await page.locator('[data-dialog="multi-delete"] [data-action="confirm-delete"]').click();
    await diary.waitFor({ state: 'detached', timeout: 10000 });
    assert((await page.locator('[data-selection-bar]').count()) === 0, 'selection kept after deleting');
  });

  assert(opened.problems.length === 0, `page errors: ${opened.problems.join('; ')}`);
});
