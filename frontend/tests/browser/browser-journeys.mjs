#!/usr/bin/env node
// Browser journeys of the file browser: the built page in Chromium, served by the relay,
// against the real headless back end in a temporary home folder. Browses in the three
// views, renames in place, copies and pastes onto a taken name, drags a file into a
// folder, drops a file from outside, previews a text file, opens and scrolls a folder
// of 10,000 entries (the times are printed, not asserted), and shows the system's icons.
//
//   node tests/browser/browser-journeys.mjs --headless ../build/sorvanta-headless
//        [--artifacts DIR] [--chromium PATH]
//
// A journey whose commands the back end does not answer yet ("Command X is not
// implemented yet") is skipped with its reason. Ends with "N passed, N failed, N skipped".

import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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

const headlessArg = arg('--headless', process.env.SORVANTA_HEADLESS);
if (!headlessArg) {
  console.log('browser journeys need the real back end: --headless PATH');
  process.exit(2);
}
const headless = path.resolve(headlessArg);
const artifacts = path.resolve(arg('--artifacts', path.join(frontend, '..', 'build', 'test-artifacts')));
const chromiumPath = arg('--chromium', process.env.CHROMIUM ?? '/usr/bin/chromium');
const BIG = 10000;

let passed = 0;
let failed = 0;
let skipped = 0;

class Skip extends Error {}

async function journey(name, fn) {
  try {
    await fn();
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (e) {
    if (e instanceof Skip) {
      skipped += 1;
      console.log(`skip - ${name}: ${e.message}`);
      return;
    }
    failed += 1;
    console.log(`not ok - ${name}: ${e?.message ?? e}`);
    await shot(`failed-${name.replace(/[^a-z0-9]+/gi, '-')}`).catch(() => {});
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// ---- the temporary home folder --------------------------------------------------

const home = mkdtempSync(path.join(tmpdir(), 'sorvanta-browser-'));
const desktop = path.join(home, 'Desktop');
const outside = mkdtempSync(path.join(tmpdir(), 'sorvanta-outside-'));
mkdirSync(path.join(desktop, 'docs'), { recursive: true });
mkdirSync(path.join(desktop, 'big'));
writeFileSync(path.join(desktop, 'alpha.txt'), 'alpha\n');
writeFileSync(path.join(desktop, 'beta.md'), '# beta\n');
writeFileSync(path.join(desktop, 'zeta.log'), 'z'.repeat(5000));
writeFileSync(path.join(desktop, '<b>markup.txt'), 'not markup\n');
writeFileSync(path.join(desktop, 'docs', 'notes.txt'), 'First line of the notes\nsecond line <i>as text</i>\n');
for (let i = 0; i < BIG; i++) writeFileSync(path.join(desktop, 'big', `file-${String(i).padStart(5, '0')}.txt`), '');
writeFileSync(path.join(outside, 'dropped.txt'), 'from outside\n');
writeFileSync(path.join(outside, 'dropped two.txt'), 'from outside too\n');

process.env.HOME = home;
const relay = await startRelay({
  headless,
  dist: path.join(frontend, 'dist'),
  port: 0,
  host: '127.0.0.1',
  pickFolder: null,
  extra: [],
});

async function ipc(cmd, args) {
  const r = await fetch(relay.url + 'ipc', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ id: 1, cmd, args }),
  });
  return r.json();
}

/** Skips the journey when one of the commands is not built in this back end. */
async function need(probes) {
  const missing = [];
  for (const [cmd, args] of probes) {
    const answer = await ipc(cmd, args);
    if (typeof answer.err === 'string' && answer.err.includes('is not implemented yet')) missing.push(cmd);
  }
  if (missing.length > 0) throw new Skip(`the back end does not implement ${missing.join(', ')} yet`);
}

const NOPE = path.join(home, 'no-such-entry');
const PROBE = {
  platform: ['get_platform_info', {}],
  list: ['list_directory', { path: home }],
  rename: ['rename_item', { oldPath: NOPE, newName: 'x' }],
  copy: ['copy_item', { src: NOPE, destDir: home }],
  moveItem: ['move_item', { src: NOPE, destDir: home }],
  moveEntries: ['move_entries', { paths: [NOPE], destDir: NOPE }],
  read: ['read_text_file', { path: NOPE }],
};

const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
const problems = [];
page.on('pageerror', (e) => problems.push(String(e)));
page.on('console', (m) => {
  if (m.type() === 'error') problems.push(m.text());
});

mkdirSync(artifacts, { recursive: true });
async function shot(name) {
  const file = path.join(artifacts, `browser-${name}.png`);
  await page.screenshot({ path: file });
  console.log(`# screenshot: ${file}`);
}

const row = (name) => page.locator(`.zq-list-row[data-path="${path.join(desktop, name)}"]`);
/** Waits for the message line to say `text`. */
async function expectToast(text) {
  await page
    .waitForFunction((want) => [...document.querySelectorAll('.zq-toast:not(.busy)')].some((t) => t.textContent === want), text, { timeout: 5000 })
    .catch(async () => {
      throw new Error(`message "${text}" not shown (${await page.locator('.zq-toast').allTextContents()})`);
    });
}

async function setView(mode) {
  const labels = { list: 'List View', grid: 'Grid View', tree: 'Tree View' };
  await page.locator(`.zq-view-toggle button[aria-label="${labels[mode]}"]`).click();
  await page.waitForSelector(`[data-view="${mode}"]`);
}

async function openDesktop() {
  const crumbs = page.locator('.zq-crumb');
  const count = await crumbs.count();
  const last = (await crumbs.nth(count - 1).textContent()) ?? '';
  if (last !== 'Desktop') {
    await page.locator(`.zq-nav[title="${desktop}"], .zq-nav:has-text("Desktop")`).first().click();
  }
  await page.waitForFunction(() => {
    const c = [...document.querySelectorAll('.zq-crumb')];
    return c.length > 0 && c[c.length - 1].textContent === 'Desktop' && !document.querySelector('.zq-loading');
  });
}

try {
  await page.goto(relay.url);
  await page.waitForSelector('.zq-app .zq-statusbar', { timeout: 15000 });

  await journey('browse the folder in the grid, list and tree views', async () => {
    await need([PROBE.platform, PROBE.list]);
    await page.waitForSelector('.zq-grid-item', { timeout: 10000 });
    await openDesktop();
    const names = await page.locator('.zq-grid-name').allTextContents();
    assert(names[0] === 'big' && names[1] === 'docs', `folders first: ${names.join(', ')}`);
    assert(names.includes('<b>markup.txt'), 'a name that looks like markup is shown as text');
    assert((await page.locator('.zq-grid-item b').count()) === 0, 'no element made from a file name');
    await shot('grid');

    await setView('list');
    assert((await page.locator('.zq-list-header').count()) === 1, 'list header');
    const byName = (await page.locator('.zq-list-row .zq-name-text').allTextContents()).filter((n) => !n.startsWith('<'));
    assert(byName.join('|') === 'big|docs|alpha.txt|beta.md|zeta.log', `by name: ${byName.join('|')}`);
    const nameHeader = page.locator('.zq-sortable[data-sort="name"]');
    assert((await nameHeader.textContent()) === 'Name \u2191', `name header ${await nameHeader.textContent()}`);
    await page.locator('.zq-sortable[data-sort="size"]').click();
    await page.locator('.zq-sortable[data-sort="size"]').click();
    const bySize = await page.locator('.zq-list-row .zq-name-text').allTextContents();
    assert(bySize[0] === 'big' && bySize[2] === 'zeta.log', `folders first, then the largest file: ${bySize.join('|')}`);
    assert((await page.locator('.zq-sortable[data-sort="size"]').textContent()).endsWith('\u2193'), 'descending arrow');
    await nameHeader.click();

    // Resize the size column: it never goes below 50 pixels.
    const handle = page.locator('.zq-sortable[data-sort="size"] .zq-col-resize');
    const hb = await handle.boundingBox();
    await page.mouse.move(hb.x + 3, hb.y + hb.height / 2);
    await page.mouse.down();
    await page.mouse.move(hb.x - 300, hb.y + hb.height / 2, { steps: 4 });
    await page.mouse.up();
    const cols = await page.locator('.zq-list').evaluate((el) => el.style.getPropertyValue('--zq-list-cols'));
    assert(cols.includes(' 50px '), `columns after resize: ${cols}`);
    await shot('list');

    // Rubber band over the first two files; then Ctrl toggles one out.
    const a = await row('alpha.txt').boundingBox();
    const listBox = await page.locator('.zq-list').boundingBox();
    const x0 = listBox.x + listBox.width - 40;
    const y0 = listBox.y + listBox.height - 10;
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x0 - 200, a.y + 5, { steps: 5 });
    assert((await page.locator('.zq-marquee').count()) === 1, 'the band is drawn');
    await page.mouse.up();
    const selected = await page.locator('.zq-list-row.selected .zq-name-text').allTextContents();
    assert(selected.join('|') === 'alpha.txt|beta.md|zeta.log', `band selection: ${selected.join('|')}`);
    await row('beta.md').click({ modifiers: ['Control'] });
    const after = await page.locator('.zq-list-row.selected .zq-name-text').allTextContents();
    assert(after.join('|') === 'alpha.txt|zeta.log', `after toggling: ${after.join('|')}`);
    const status = await page.locator('.zq-statusbar').textContent();
    assert(status.includes('6 items') && status.includes('selected'), `status bar: ${status}`);

    await setView('tree');
    const chain = home.split('/').filter(Boolean);
    const top = page.locator('.zq-tree-item').first();
    assert((await top.textContent()).includes(chain[0]), 'the tree starts at the top of the chain');
    // Nodes on the Desktop path are open; the entries show under Desktop.
    await page.waitForSelector(`.zq-tree-item[data-path="${path.join(desktop, 'alpha.txt')}"]`);
    assert((await page.locator('.zq-tree-toggle.open').count()) >= chain.length + 1, 'chain nodes are open');
    await shot('tree');
    await setView('list');
  });

  await journey('rename a file in place', async () => {
    await need([PROBE.list, PROBE.rename]);
    await openDesktop();
    await row('alpha.txt').click();
    await page.keyboard.press('F2');
    const field = page.locator('.zq-inline-rename');
    await field.waitFor();
    assert((await field.inputValue()) === 'alpha.txt', 'the field holds the name');
    await field.fill('gamma.txt');
    await page.keyboard.press('Enter');
    await row('gamma.txt').waitFor({ timeout: 5000 });
    assert(existsSync(path.join(desktop, 'gamma.txt')) && !existsSync(path.join(desktop, 'alpha.txt')), 'renamed on disk');
    await expectToast('Renamed');

    // Onto a taken name: the back end refuses, the field stays open with the error shown.
    await row('gamma.txt').locator('.zq-name-text').dblclick();
    await field.fill('beta.md');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.zq-toast')?.textContent?.startsWith('Rename failed'));
    assert((await field.count()) === 1, 'the field stays open after a failure');
    assert(readFileSync(path.join(desktop, 'beta.md'), 'utf8') === '# beta\n', 'nothing overwritten');
    await shot('rename-failed');
    await page.keyboard.press('Escape');
    assert((await field.count()) === 0, 'Escape ends the edit');
  });

  await journey('copy and paste onto a taken name', async () => {
    await need([PROBE.list, PROBE.copy]);
    await openDesktop();
    const name = existsSync(path.join(desktop, 'gamma.txt')) ? 'gamma.txt' : 'alpha.txt';
    const names = () => page.locator('.zq-list-row .zq-name-text').allTextContents();
    const before = new Set(await names());
    await row(name).click();
    await page.keyboard.press('Control+c');
    await page.waitForSelector('.zq-paste-fab');
    await page.keyboard.press('Control+v');
    await page.waitForFunction((n) => document.querySelectorAll('.zq-list-row').length === n, before.size + 1, { timeout: 5000 });
    await expectToast('Copied');
    // The paste button pastes once more, under the next free name.
    await page.locator('.zq-paste-fab').click();
    await page.waitForFunction((n) => document.querySelectorAll('.zq-list-row').length === n, before.size + 2, { timeout: 5000 });
    const added = (await names()).filter((n) => !before.has(n));
    assert(added.length === 2 && added.every((n) => n !== name && n.startsWith(name.slice(0, 5))), `copies: ${added.join(', ')}`);
    console.log(`# the copies got the free names ${added.map((n) => JSON.stringify(n)).join(' and ')}`);
    assert(readFileSync(path.join(desktop, name), 'utf8') === 'alpha\n', 'the original is unchanged');
    for (const n of added) assert(readFileSync(path.join(desktop, n), 'utf8') === 'alpha\n', `${n} has the content`);
    await shot('paste');
  });

  await journey('drag a file into a folder', async () => {
    await need([PROBE.list, PROBE.moveEntries]);
    await openDesktop();
    await row('beta.md').dragTo(row('docs'));
    await expectToast('Moved 1 items');
    assert(existsSync(path.join(desktop, 'docs', 'beta.md')), 'moved on disk');
    assert((await row('beta.md').count()) === 0, 'gone from the listing');
    // A folder dropped onto itself does nothing.
    await row('docs').dragTo(row('docs'));
    assert(existsSync(path.join(desktop, 'docs', 'notes.txt')), 'the folder is where it was');
    await shot('dragged');
  });

  await journey('drop files from outside the page', async () => {
    await need([PROBE.list, PROBE.copy]);
    await openDesktop();
    const files = [path.join(outside, 'dropped.txt'), path.join(outside, 'dropped two.txt')];
    await page.evaluate((paths) => {
      const dt = new DataTransfer();
      for (const p of paths) dt.items.add(new File(['x'], p.slice(p.lastIndexOf('/') + 1)));
      dt.items.add(new File(['y'], 'no-native-path.txt'));
      dt.setData('text/uri-list', paths.map((p) => 'file://' + p.split('/').map(encodeURIComponent).join('/')).join('\r\n'));
      const main = document.querySelector('.zq-main');
      main.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
      window.__outsideDrop = dt;
    }, files);
    await page.waitForSelector('.zq-drop-zone');
    assert((await page.locator('.zq-app.zq-drag-over').count()) === 1, 'the root is marked');
    await shot('drop-zone');
    await page.evaluate(() => {
      const main = document.querySelector('.zq-main');
      main.dispatchEvent(new DragEvent('drop', { dataTransfer: window.__outsideDrop, bubbles: true, cancelable: true }));
    });
    await expectToast('Copied 2 files');
    assert((await page.locator('.zq-drop-zone').count()) === 0, 'the drop zone is gone after the drop');
    assert(readFileSync(path.join(desktop, 'dropped two.txt'), 'utf8') === 'from outside too\n', 'copied with its content');
    await row('dropped.txt').waitFor();
  });

  await journey('preview a text file', async () => {
    await need([PROBE.list, PROBE.read]);
    await openDesktop();
    await row('docs').click();
    const notes = page.locator(`.zq-list-row[data-path="${path.join(desktop, 'docs', 'notes.txt')}"]`);
    await notes.waitFor();
    await notes.click({ button: 'right' });
    await page.locator('.zq-ctx-item[data-item="preview"]').click();
    const dialog = page.locator('.zq-modal[role="dialog"]');
    await dialog.waitFor();
    await page.locator('.zq-preview-text').waitFor({ timeout: 5000 });
    const text = await page.locator('.zq-preview-text').textContent();
    assert(text.startsWith('First line of the notes') && text.includes('<i>as text</i>'), `preview text: ${text}`);
    assert((await dialog.locator('.zq-modal-title').textContent()) === 'Preview: notes.txt', 'title');
    await shot('preview');
    await dialog.locator('.zq-modal-btns .zq-btn').first().click();
    assert((await dialog.count()) === 0, 'closed');
    await page.locator('[data-nav="back"]').click();
    await openDesktop();
  });

  await journey(`open a folder of ${BIG} entries and scroll it`, async () => {
    await need([PROBE.list]);
    await openDesktop();
    await setView('list');
    const t0 = Date.now();
    await row('big').click();
    await page.waitForFunction(
      (n) => document.querySelector('.zq-statusbar')?.textContent?.startsWith(`${n} items`) && document.querySelector('.zq-list-row'),
      BIG,
      { timeout: 30000 },
    );
    const listed = Date.now() - t0;
    const drawn = await page.locator('.zq-list-row').count();
    assert(drawn < 200, `only rows near the viewport are drawn (${drawn})`);

    const scroll = await page.evaluate(async (want) => {
      const list = document.querySelector('.zq-list');
      const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      const start = performance.now();
      let worst = 0;
      let last = start;
      const step = Math.ceil(list.scrollHeight / 40);
      for (let y = 0; y < list.scrollHeight; y += step) {
        list.scrollTop = y;
        const now = await frame();
        worst = Math.max(worst, now - last);
        last = now;
      }
      list.scrollTop = list.scrollHeight;
      const lastName = () => [...document.querySelectorAll('.zq-list-row .zq-name-text')].pop()?.textContent;
      while (lastName() !== want && performance.now() - start < 20000) await frame();
      return { total: performance.now() - start, worst, lastRow: lastName() };
    }, `file-${String(BIG - 1).padStart(5, '0')}.txt`);
    assert(scroll.lastRow === `file-${String(BIG - 1).padStart(5, '0')}.txt`, `last row ${scroll.lastRow}`);
    console.log(`# ${BIG} entries: listed and drawn in ${listed} ms; scrolled top to bottom in ${Math.round(scroll.total)} ms, longest frame ${Math.round(scroll.worst)} ms`);

    await setView('grid');
    const g0 = Date.now();
    await page.evaluate(() => {
      const g = document.querySelector('.zq-grid');
      g.scrollTop = g.scrollHeight;
    });
    await page.waitForFunction((n) => {
      const names = [...document.querySelectorAll('.zq-grid-name')].map((e) => e.textContent);
      return names[names.length - 1] === `file-${String(n - 1).padStart(5, '0')}.txt`;
    }, BIG);
    console.log(`# ${BIG} entries: grid jumped to the end in ${Date.now() - g0} ms`);
    await shot('big-folder');
    await setView('list');
  });

  await journey('rows show the system icons, fetched once per kind', async () => {
    await need([PROBE.list, ['get_file_icon', { path: home, size: 48 }]]);
    let iconRequests = 0;
    const countIcons = (request) => {
      if (request.url().endsWith('/ipc') && (request.postData() ?? '').includes('"get_file_icon"')) iconRequests += 1;
    };
    page.on('request', countIcons);
    try {
      await openDesktop();
      await setView('list');
      for (const name of ['docs', 'zeta.log']) {
        await row(name)
          .locator('img.zq-icon-sys[src^="data:image/png;base64,"]')
          .waitFor({ timeout: 15000 })
          .catch(() => {
            throw new Error(`no system icon on the row of ${name}`);
          });
      }
      await row('big').click();
      await page.waitForFunction((n) => document.querySelector('.zq-statusbar')?.textContent?.startsWith(`${n} items`), BIG, {
        timeout: 30000,
      });
      const before = iconRequests;
      await page.evaluate(async () => {
        const list = document.querySelector('.zq-list');
        const frame = () => new Promise((r) => requestAnimationFrame(r));
        const step = Math.ceil(list.scrollHeight / 40);
        for (let y = 0; y <= list.scrollHeight; y += step) {
          list.scrollTop = y;
          await frame();
        }
      });
      const during = iconRequests - before;
      // Every row is a .txt file: the page asks once for the kind, never once per row.
      assert(during <= 2, `${during} icon requests while scrolling ${BIG} rows`);
      const sysIcons = await page.locator('.zq-list-row img.zq-icon-sys').count();
      assert(sysIcons > 0, 'the rows of the big folder show the system icon');
    } finally {
      page.off('request', countIcons);
    }
  });

  await journey('no script errors', async () => {
    assert(problems.length === 0, problems.join(' | '));
  });
} finally {
  await browser.close();
  await relay.close();
  rmSync(home, { recursive: true, force: true });
  rmSync(outside, { recursive: true, force: true });
}

console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed === 0 ? 0 : 1);
