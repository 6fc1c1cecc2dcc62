#!/usr/bin/env node
// AI journeys against the real headless back end in a temporary home folder: the
// embedding model is downloaded from a local server (the generated test model), the
// desktop's index is built with its progress followed live, searched by meaning,
// its log read, rebuilt, a second folder added and removed, and a large folder's build
// stopped while the back end holds it part-way (SORVANTA_HEADLESS_HOLD_BUILD). Screenshots are kept.
//
//   node tests/browser/ai-journeys.mjs --headless ../build/sorvanta-headless
//        [--models ../build/test-models] [--artifacts ../build/test-artifacts/ai] [--chromium /usr/bin/chromium]

import { createReadStream, existsSync, mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import {
  BUILD,
  FRONTEND,
  assert,
  backendEnvironment,
  cliArg,
  journeyContext,
  launchBrowser,
  onCleanup,
  openPage,
  run,
  startBackend,
  tempDir,
} from './harness.mjs';

const models = path.resolve(cliArg('--models', path.join(BUILD, 'test-models')));

let page = null;
const { headless, screenshot, tally } = journeyContext('ai', () => page);

const MODEL_PATH = '/intfloat/multilingual-e5-small/resolve/main/onnx/model.onnx';
const TOKENIZER_PATH = '/intfloat/multilingual-e5-small/resolve/main/tokenizer.json';
/** Files of the folder whose build is stopped: more than one batch, so the back end can hold it part-way. */
const BIG_FILES = 3000;

/**
 * The model hub stand-in: the two files at the hub's paths, sent in slices. The model
 * stops after its first slice until `releaseModel()`, so that the download's progress
 * stays on screen while the test reads it. Records each request.
 */
async function startModelServer() {
  const files = { [MODEL_PATH]: path.join(models, 'model.onnx'), [TOKENIZER_PATH]: path.join(models, 'tokenizer.json') };
  const requests = [];
  let releaseModel = () => {};
  const modelReleased = new Promise((resolve) => {
    releaseModel = resolve;
  });
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://hub');
    requests.push(`${req.method} ${url.pathname}`);
    const file = files[url.pathname];
    if (!file) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const size = statSync(file).size;
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': size });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = createReadStream(file, { highWaterMark: 1 << 20 });
    stream.on('data', (chunk) => {
      res.write(chunk);
      if (file !== files[MODEL_PATH]) return;
      stream.pause();
      void modelReleased.then(() => stream.resume());
    });
    stream.on('end', () => res.end());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  onCleanup(() => new Promise((resolve) => server.close(() => resolve())));
  onCleanup(() => releaseModel());
  return { base: `http://127.0.0.1:${server.address().port}`, requests, releaseModel };
}

/** A minimal Word document holding one paragraph (made by Debian's python3). */
function writeDocx(file, text) {
  const script = [
    'import sys, zipfile',
    "body = '<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>' + sys.argv[2] + '</w:t></w:r></w:p></w:body></w:document>'",
    'with zipfile.ZipFile(sys.argv[1], "w") as z:',
    '    z.writestr("[Content_Types].xml", \'<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>\')',
    '    z.writestr("word/document.xml", body)',
  ].join('\n');
  const made = spawnSync('/usr/bin/python3', ['-c', script, file, text]);
  assert(made.status === 0, `docx not made: ${made.stderr}`);
}

/** Keeps every text the index progress shows, so a quick build's lines are not missed. */
async function recordProgressTexts() {
  await page.evaluate(() => {
    const seen = new Set();
    window.__indexProgressTexts = seen;
    const note = () => {
      for (const el of document.querySelectorAll('[data-index-progress], [data-build-progress] .zq-progress-text'))
        seen.add(el.textContent);
    };
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

async function toastText(pattern, timeout = 30000) {
  const toast = page.locator('.zq-toast').filter({ hasText: pattern });
  await toast.first().waitFor({ timeout });
  return toast.first().textContent();
}

async function openHub() {
  if ((await page.locator('[data-ai-hub]').count()) === 0) await page.locator('[data-action="ai-hub"]').click();
  await page.locator('[data-ai-hub]').waitFor({ timeout: 5000 });
}

await run(tally, async () => {
  for (const name of ['model.onnx', 'tokenizer.json']) {
    assert(existsSync(path.join(models, name)), `no ${name} in ${models}: build the test models first`);
  }
  // The fixture: a desktop of short documents on distinct subjects, many of them,
  // so that the build reports progress; and a second folder to add later.
  const home = path.join(tempDir('sorvanta-ai-'), 'home');
  const desktop = path.join(home, 'Desktop');
  const notes = path.join(desktop, 'notes');
  const other = path.join(home, 'Archive');
  mkdirSync(notes, { recursive: true });
  mkdirSync(other, { recursive: true });
  writeFileSync(path.join(desktop, 'garden.txt'), 'tomatoes and roses grow in the garden beds\n');
  writeFileSync(path.join(desktop, 'taxes.txt'), 'the annual tax return is due in april\n');
  writeFileSync(path.join(desktop, 'trip.md'), 'train tickets for the summer trip to the coast\n');
  // An office document: its batch's embedding reports "fulltext" 1/1 before the text files follow.
  writeDocx(path.join(desktop, 'minutes.docx'), 'minutes of the board meeting about the new office lease');
  for (let i = 0; i < 80; i++)
    writeFileSync(path.join(notes, `note-${i}.txt`), `meeting note ${i}: the team will review the contract next week\n`);
  writeFileSync(path.join(other, 'recipe.txt'), 'bake the bread with flour water and salt\n');
  const big = path.join(home, 'Big');
  mkdirSync(big, { recursive: true });
  for (let i = 0; i < BIG_FILES; i++)
    writeFileSync(path.join(big, `log-${i}.txt`), `entry ${i} of the long journal about the harbour and the boats\n`);

  const hub = await startModelServer();
  process.env.SORVANTA_MODEL_HUB = hub.base;
  process.env.SORVANTA_MODEL_MIRROR = hub.base;
  process.env.SORVANTA_DOWNLOAD_RETRY_SCALE = '0';
  const ort = path.join(FRONTEND, '..', '.deps', 'onnxruntime', 'lib', 'libonnxruntime.so.1');
  if (!process.env.ORT_DYLIB_PATH && existsSync(ort)) process.env.ORT_DYLIB_PATH = ort;
  // While this file exists, a build part-way through waits after its progress event.
  const hold = path.join(tempDir('sorvanta-hold-'), 'hold-build');
  process.env.SORVANTA_HEADLESS_HOLD_BUILD = hold;
  backendEnvironment({ home, english: true });
  const { relay, ipc, answerFolderPicker } = await startBackend(headless);
  onCleanup(() => rmSync(hold, { force: true }));

  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', failedResponses: true });
  page = opened.page;
  await page.goto(relay.url);
  await page.locator('[data-path]').filter({ hasText: 'taxes.txt' }).first().waitFor({ timeout: 15000 });

  await tally.step('the AI popover shows the missing model and leads to the download', async () => {
    await openHub();
    await page.locator('[data-hub-model="missing"]').waitFor({ timeout: 5000 });
    await page.locator('[data-hub-index="missing"]').waitFor({ timeout: 5000 });
    await screenshot('hub-before-download');
    await page.locator('[data-action="hub-build"]').click();
    await page.locator('[data-dialog="model-download"]').waitFor({ timeout: 5000 });
    assert((await page.locator('[data-ai-hub]').count()) === 0, 'the popover stayed open');
    const text = await page.locator('[data-dialog="model-download"]').textContent();
    assert(text.includes('⬜') && !text.includes('✅'), `status lines "${text}"`);
  });

  await tally.step('downloads the model from the local server with its progress', async () => {
    await page.locator('[data-action="download-model"]').click();
    // The hub holds the model part-way: its progress stays until the test lets it go on.
    const progress = page.locator('[data-download-progress]');
    try {
      await progress.waitFor({ timeout: 10000 });
      // The line shows before the first progress event; the event brings the source.
      await page.waitForFunction(
        () => {
          const text = document.querySelector('[data-download-progress]')?.textContent ?? '';
          return /Downloading (model|tokenizer): \d+%/.test(text) && text.includes('Source: ');
        },
        null,
        { timeout: 10000 },
      );
      await screenshot('model-downloading');
      const source = await progress.textContent();
      assert(source.includes('Source: 127.0.0.1'), `progress "${source}"`);
    } finally {
      hub.releaseModel();
    }
    await page.locator('[data-action="build-index"]').waitFor({ timeout: 60000 });
    const text = await page.locator('[data-dialog="model-download"]').textContent();
    assert((text.match(/✅/g) ?? []).length === 2, `status lines "${text}"`);
    assert(
      hub.requests.includes(`GET ${MODEL_PATH}`) && hub.requests.includes(`GET ${TOKENIZER_PATH}`),
      `requests ${hub.requests.join(', ')}`,
    );
    await screenshot('model-downloaded');
  });

  await tally.step('builds the desktop index, following its progress live', async () => {
    await recordProgressTexts();
    await page.locator('[data-action="build-index"]').click();
    await page.locator('[data-dialog="index-build"]').waitFor({ timeout: 5000 });
    await screenshot('index-building');
    const done = await toastText('Index built: ', 60000);
    // Every file: the office document's batch did not end the build early.
    assert(/^Index built: 84 files, \d+ chunks$/.test(done), `toast "${done}"`);
    await page.locator('[data-dialog="index-build"]').waitFor({ state: 'detached', timeout: 5000 });
    const seen = await page.evaluate(() => [...window.__indexProgressTexts]);
    assert(
      seen.some((s) => /\d+\/\d+ \(\d+%\)/.test(s)),
      `progress lines ${JSON.stringify(seen)}`,
    );
    const block = page.locator('[data-region="index-status"]');
    await page.waitForFunction(
      () => /\d+ files · \d+ chunks/.test(document.querySelector('[data-region="index-status"]')?.textContent ?? ''),
      null,
      { timeout: 10000 },
    );
    assert((await page.locator('.zq-ai-mascot').count()) === 0, 'the busy figure stayed');
    await screenshot('index-built');
    console.log(`# ${await block.textContent()}`);
  });

  await tally.step('finds a document by meaning', async () => {
    // The popover's switch is the search box's AI switch.
    await openHub();
    await page.locator('[data-action="hub-ai-switch"]').click();
    assert(await page.locator('[data-ai-toggle]').isChecked(), 'the AI switch of the search box is off');
    await page.keyboard.press('Escape');
    const box = page.locator('[data-search-input]');
    await box.fill('tax return');
    await box.press('Enter');
    const first = page.locator('[data-view="search"] [data-path]').first();
    await first.waitFor({ timeout: 20000 });
    const name = await first.textContent();
    assert(name.includes('taxes.txt'), `first hit "${name}"`);
    await screenshot('semantic-results');
    await page.locator('.zq-search-clear').click();
    await page.locator('.zq-search-ai-toggle').click();
  });

  await tally.step('shows the build log from the sidebar', async () => {
    await page.locator('[data-region="index-status"] [data-action="index-log"]').click();
    const log = page.locator('[data-dialog="index-log"] .zq-index-log');
    await log.waitFor({ timeout: 5000 });
    const text = await log.textContent();
    assert(text.includes('Start building index'), `log "${text.slice(0, 200)}"`);
    assert((await log.evaluate((el) => getComputedStyle(el).fontSize)) === '11px', 'log text not 11 px');
    await screenshot('index-log');
    await page.locator('[data-action="refresh-log"]').click();
    await page.locator('[data-dialog="index-log"] .zq-modal-close').click();
  });

  await tally.step("rebuilding a built folder ends with the back end's answer", async () => {
    await openHub();
    const build = page.locator('[data-action="hub-build"]');
    assert((await build.textContent()) === 'Rebuild Index', `button "${await build.textContent()}"`);
    await build.click();
    const said = await toastText('Index already exists: ', 10000);
    assert(/Index already exists: \d+ files \(\d+ chunks\)/.test(said), `toast "${said}"`);
    await page.waitForFunction(() => !document.querySelector('[data-index-progress]'), null, { timeout: 5000 });
    assert((await page.locator('.zq-ai-mascot').count()) === 0, 'still shown as building');
  });

  await tally.step('adds a second folder to the index and removes it again', async () => {
    answerFolderPicker(path.join(notes));
    await openHub();
    await page.locator('[data-action="hub-add-root"]').click();
    await toastText('Folder overlaps an indexed folder', 5000);

    answerFolderPicker(other);
    await openHub();
    await page.locator('[data-action="hub-add-root"]').click();
    await toastText(/Added to index|Index built: /, 30000);
    await toastText('Index built: ', 60000);
    await openHub();
    const rows = page.locator('[data-index-root]');
    await page.waitForFunction(() => document.querySelectorAll('[data-index-root]').length === 2, null, { timeout: 10000 });
    const names = await page.locator('.zq-ai-hub-root-name').allTextContents();
    assert(names.includes('Desktop') && names.includes('Archive'), `roots ${names.join(', ')}`);
    await page.locator('.zq-ai-hub-roots').scrollIntoViewIfNeeded();
    await screenshot('two-indexed-folders');
    await page.locator(`[data-index-root="${other}"] .zq-ai-hub-root-remove`).click();
    await toastText('Indexed folder removed', 5000);
    await page.waitForFunction(() => document.querySelectorAll('[data-index-root]').length === 1, null, { timeout: 5000 });
    assert((await rows.first().getAttribute('data-index-root')) === desktop, 'the desktop root went');
  });

  await tally.step('stops a running build from its dialog', async () => {
    await page.locator('.zq-crumb').filter({ hasText: 'home' }).click();
    await page.locator('[data-path]').filter({ hasText: 'Big' }).first().dblclick();
    await page.locator('[data-path]').filter({ hasText: 'log-0.txt' }).first().waitFor({ timeout: 15000 });
    // The back end holds the build after its first batch until the file goes: the stop comes while it runs.
    writeFileSync(hold, '');
    await openHub();
    await page.locator('[data-action="hub-build"]').click();
    await page.locator('[data-dialog="index-build"]').waitFor({ timeout: 5000 });
    await page.waitForFunction(
      () => /[1-9]\d*\/\d+ \(\d+%\)/.test(document.querySelector('[data-build-progress]')?.textContent ?? ''),
      null,
      { timeout: 30000 },
    );
    await screenshot('index-build-progress');
    const cancelAnswer = page.waitForResponse(
      (r) => r.url().endsWith('/ipc') && (r.request().postData() ?? '').includes('"cancel_index_build"'),
    );
    await page.locator('[data-action="stop-build"]').click();
    const answered = await (await cancelAnswer).json();
    assert(answered.ok === 'Index build cancelling', `cancel answered ${JSON.stringify(answered)}`);
    rmSync(hold);
    const said = await toastText(/Index build cancelled|Index built: /, 60000);
    assert(said === 'Index build cancelled', `toast "${said}"`);
    await page.locator('[data-dialog="index-build"]').waitFor({ state: 'detached', timeout: 5000 });
    const log = await ipc('get_index_log', { root: big });
    assert(
      typeof log.ok === 'string' && log.ok.trimEnd().endsWith('Index build cancelled'),
      `log ends "${String(log.ok ?? log.err).slice(-200)}"`,
    );
  });

  await tally.step('the popover closes on a click outside', async () => {
    await openHub();
    await page.locator('[data-region="files"]').click({ position: { x: 5, y: 5 } });
    await page.locator('[data-ai-hub]').waitFor({ state: 'detached', timeout: 5000 });
  });

  await tally.step('nothing went wrong in the page', async () => {
    assert(opened.problems.length === 0, opened.problems.join('\n'));
  });
});
