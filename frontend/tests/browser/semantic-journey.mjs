#!/usr/bin/env node
// The semantic search against the real headless back end in a temporary home folder,
// with the tiny test model installed where the back end looks for its model: the AI
// switch checks the status, Enter finds no index and builds one here, and the next
// search answers with the best match first. Screenshots are kept.
//
//   node tests/browser/semantic-journey.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/semantic] [--models ../build/test-models]
//        [--chromium /usr/bin/chromium]

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  FRONTEND,
  assert,
  backendEnvironment,
  cliArg,
  installTestModel,
  journeyContext,
  launchBrowser,
  openPage,
  run,
  startBackend,
  tempDir,
} from './harness.mjs';

const journey = journeyContext('semantic');
const { headless, screenshot, tally } = journey;
const models = path.resolve(cliArg('--models', path.join(BUILD, 'test-models')));
const onnxRuntime = path.join(FRONTEND, '..', '.deps', 'onnxruntime', 'lib', 'libonnxruntime.so');

// Words of the test tokenizer's corpus, so every file has its own known tokens.
const NOTES = {
  'invoice.txt': 'please send the invoice to accounting before the meeting\n',
  'holiday.txt': 'photos from the summer holiday at the beach and the mountains\n',
  'contract.txt': 'our team will review the contract next week\n',
  'budget.txt': 'the quarterly report shows strong growth while the budget for travel remains small\n',
};

/** Polls `probe` every 250 ms until it yields a value, or fails after `ms`. */
async function until(probe, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

await run(tally, async () => {
  for (const name of ['model.onnx', 'tokenizer.json']) {
    assert(existsSync(path.join(models, name)), `${name} missing in ${models}: build the target test-models first`);
  }
  const home = path.join(tempDir('sorvanta-semantic-'), 'home');
  const notes = path.join(home, 'Desktop', 'notes');
  mkdirSync(notes, { recursive: true });
  for (const [name, text] of Object.entries(NOTES)) writeFileSync(path.join(notes, name), text);
  // The back end finds its model in the home folder, as after a download.
  installTestModel(models, home);
  if (existsSync(onnxRuntime)) process.env.ORT_DYLIB_PATH = onnxRuntime;
  backendEnvironment({ home, english: true });
  const { relay, ipc } = await startBackend(headless);
  const status = await ipc('get_vector_index_status');
  assert(
    status.ok?.model_downloaded && status.ok?.tokenizer_downloaded,
    `the back end does not see the test model: ${JSON.stringify(status)}`,
  );

  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', failedResponses: true });
  const page = (journey.page = opened.page);
  await page.goto(relay.url);
  const folder = page.locator('[data-region="files"] [data-path]').filter({ hasText: 'notes' }).first();
  await folder.waitFor({ timeout: 15000 });
  await folder.dblclick();
  await page.locator('[data-path]').filter({ hasText: 'invoice.txt' }).first().waitFor({ timeout: 10000 });
  const box = page.locator('[data-search-input]');
  const toast = page.locator('.zq-toast:not(.busy)');

  await tally.step('the AI switch checks the status and says what the first use needs', async () => {
    await page.locator('.zq-search-ai-toggle').click();
    await page.waitForFunction(() => document.querySelector('[data-ai-toggle]')?.checked === true, null, { timeout: 5000 });
    await toast.filter({ hasText: 'First-time use requires downloading the model and building a file index' }).waitFor({ timeout: 5000 });
    assert((await box.getAttribute('placeholder')) === 'AI search files…', `placeholder "${await box.getAttribute('placeholder')}"`);
    assert((await page.locator('[data-scope]:visible').count()) === 0, 'scope segment shown in AI mode');
  });

  await tally.step('Enter in a folder without an index announces and builds the index here', async () => {
    await box.fill('invoice accounting');
    await box.press('Enter');
    await toast.filter({ hasText: 'No index for current directory, creating…' }).waitFor({ timeout: 10000 });
    await screenshot('no-index-building');
    const built = await until(
      async () => {
        const answer = await ipc('get_vector_index_status');
        const root = answer.ok?.indexed_roots?.find((r) => r.root === notes);
        return root && root.file_count === Object.keys(NOTES).length ? root : null;
      },
      60000,
      'the index build of the notes folder',
    );
    assert(built.chunk_count >= built.file_count, `chunks ${JSON.stringify(built)}`);
  });

  await tally.step('a semantic search then shows the ranked answer, best match included', async () => {
    const answer = await ipc('semantic_search', { query: 'invoice accounting', maxResults: 50 });
    assert(Array.isArray(answer.ok) && answer.ok.length > 0, `semantic_search answered ${JSON.stringify(answer)}`);
    assert(answer.ok[0].name === 'invoice.txt', `best match ${answer.ok[0].name}`);
    await box.press('Enter');
    const title = page.locator('[data-view="search"] .zq-result-title');
    await title.waitFor({ timeout: 20000 });
    assert((await title.textContent()) === '🤖 AI Search Results', `title "${await title.textContent()}"`);
    const rows = page.locator('[data-view="search"] [data-path]');
    await rows.first().waitFor({ timeout: 5000 });
    const names = await rows.allTextContents();
    assert(
      names.some((n) => n.includes('invoice.txt')),
      `rows ${names.join(', ')}`,
    );
    const count = await page.locator('[data-result-count]').getAttribute('data-result-count');
    assert(Number(count) === answer.ok.length, `count ${count} for ${answer.ok.length} answers`);
    await screenshot('semantic-results');
  });

  await tally.step('with the index ready, typing searches again after the pause', async () => {
    const before = await ipc('semantic_search', { query: 'summer holiday beach mountains', maxResults: 50 });
    assert(before.ok?.[0]?.name === 'holiday.txt', `best match ${JSON.stringify(before.ok?.[0])}`);
    await box.fill('summer holiday beach mountains');
    await page.locator('[data-view="search"] [data-path]').filter({ hasText: 'holiday.txt' }).first().waitFor({ timeout: 10000 });
    await screenshot('semantic-typed');
  });

  assert(opened.problems.length === 0, `page errors: ${opened.problems.join('; ')}`);
});
