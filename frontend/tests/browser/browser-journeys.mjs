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
// Ends with "N passed, N failed, N skipped".

import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  artifactsArg,
  assert,
  backendEnvironment,
  createTally,
  headlessArg,
  launchBrowser,
  openPage,
  run,
  screenshots,
  slug,
  startBackend,
  tempDir,
} from './harness.mjs';

const headless = headlessArg();
const artifacts = artifactsArg(path.join(BUILD, 'test-artifacts'));
const BIG = 10000;

// ---- the temporary home folder --------------------------------------------------

const home = tempDir('sorvanta-browser-');
const desktop = path.join(home, 'Desktop');
const outside = tempDir('sorvanta-outside-');
mkdirSync(path.join(desktop, 'docs'), { recursive: true });
mkdirSync(path.join(desktop, 'big'));
writeFileSync(path.join(desktop, 'alpha.txt'), 'alpha\n');
writeFileSync(path.join(desktop, 'beta.md'), '# beta\n');
writeFileSync(path.join(desktop, 'zeta.log'), 'z'.repeat(5000));
writeFileSync(path.join(desktop, '<b>markup.txt'), 'not markup\n');
writeFileSync(path.join(desktop, 'docs', 'notes.txt'), 'First line of the notes\nsecond line <i>as text</i>\n');
for (let i = 0; i < BIG; i++) writeFileSync(path.join(desktop, 'big', `file-${String(i).padStart(5, '0')}.txt`), '');
const spaced = path.join(home, 'spaces');
const SPACED = '  lead,  double  and trail  .txt';
const WORDY = 'Quarterly report for the finance team.txt';
mkdirSync(spaced);
writeFileSync(path.join(spaced, SPACED), 'spaced\n');
writeFileSync(path.join(spaced, WORDY), '');
writeFileSync(path.join(outside, 'dropped.txt'), 'from outside\n');
writeFileSync(path.join(outside, 'dropped two.txt'), 'from outside too\n');

backendEnvironment({ home });
const { relay } = await startBackend(headless);

const { page, problems } = await openPage(await launchBrowser());
const shot = screenshots(page, artifacts, { prefix: 'browser-', announce: true });
const tally = createTally({ onFailure: (name) => shot(`failed-${slug(name)}`) });
const journey = tally.step;

const row = (name) => page.locator(`.zq-list-row[data-path="${path.join(desktop, name)}"]`);
/** Waits for the message line to say `text`. */
async function expectToast(text) {
  await page
    .waitForFunction((want) => [...document.querySelectorAll('.zq-toast:not(.busy)')].some((t) => t.textContent === want), text, {
      timeout: 5000,
    })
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
  // Read in one go: a listing still under way may change the breadcrumb between two reads.
  const last = await page.evaluate(() => [...document.querySelectorAll('.zq-crumb')].pop()?.textContent ?? '');
  if (last !== 'Desktop') {
    await page.locator(`.zq-nav[title="${desktop}"], .zq-nav:has-text("Desktop")`).first().click();
  }
  await page.waitForFunction(() => {
    const c = [...document.querySelectorAll('.zq-crumb')];
    return c.length > 0 && c[c.length - 1].textContent === 'Desktop' && !document.querySelector('.zq-loading');
  });
}

/** Counts the page's `get_file_icon` requests from now until `stop`. */
function iconRequestCounter() {
  let count = 0;
  const onRequest = (request) => {
    if (request.url().endsWith('/ipc') && (request.postData() ?? '').includes('"get_file_icon"')) count += 1;
  };
  page.on('request', onRequest);
  return { count: () => count, stop: () => page.off('request', onRequest) };
}

/** Scrolls the list from top to bottom in 40 steps, a frame each; the longest frame in ms. */
function scrollListThrough() {
  return page.evaluate(async () => {
    const list = document.querySelector('.zq-list');
    const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
    const step = Math.ceil(list.scrollHeight / 40);
    let last = performance.now();
    let worst = 0;
    for (let y = 0; y <= list.scrollHeight; y += step) {
      list.scrollTop = y;
      const now = await frame();
      worst = Math.max(worst, now - last);
      last = now;
    }
    return worst;
  });
}

await run(tally, async () => {
  await page.goto(relay.url);
  await page.waitForSelector('.zq-app .zq-statusbar', { timeout: 15000 });

  await journey('browse the folder in the grid, list and tree views', async () => {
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
    await openDesktop();
    await row('beta.md').dragTo(row('docs'));
    await expectToast('Moved 1 item');
    assert(existsSync(path.join(desktop, 'docs', 'beta.md')), 'moved on disk');
    assert((await row('beta.md').count()) === 0, 'gone from the listing');
    // A folder dropped onto itself does nothing.
    await row('docs').dragTo(row('docs'));
    assert(existsSync(path.join(desktop, 'docs', 'notes.txt')), 'the folder is where it was');
    await shot('dragged');
  });

  await journey('tag a file from its menu, and close the tag list by the item and by a click outside', async () => {
    await openDesktop();
    const menuItem = page.locator('.zq-ctx-menu [data-item="tag"]');
    const tagList = page.locator('.zq-ctx-tags');
    await row('zeta.log').click({ button: 'right' });
    await menuItem.click();
    const firstTag = tagList.locator('.zq-ctx-item').first();
    const label = (await firstTag.textContent()).trim();
    await firstTag.click();
    await page.waitForFunction(
      ([path, tag]) => document.querySelector(`.zq-list-row[data-path="${path}"]`)?.textContent.includes(tag),
      [path.join(desktop, 'zeta.log'), label],
      { timeout: 5000 },
    );
    await row('zeta.log').click({ button: 'right' });
    await menuItem.click();
    await tagList.waitFor();
    await menuItem.click();
    await tagList.waitFor({ state: 'detached' });
    await menuItem.click();
    await tagList.waitFor();
    await page.locator('.zq-brand').click();
    await page.locator('.zq-ctx-menu').waitFor({ state: 'detached' });
    assert((await row('zeta.log').count()) === 1, 'the listing is still drawn');
  });

  await journey('a press on the grid background clears what a rubber band selected', async () => {
    await openDesktop();
    await setView('grid');
    const grid = await page.locator('.zq-grid').boundingBox();
    const first = await page.locator('.zq-grid-item').first().boundingBox();
    const background = { x: grid.x + grid.width - 12, y: grid.y + grid.height - 12 };
    await page.mouse.move(background.x, background.y);
    await page.mouse.down();
    await page.mouse.move(first.x + 5, first.y + 5, { steps: 6 });
    await page.mouse.up();
    const banded = await page.locator('.zq-grid-item.selected').count();
    assert(banded > 1, `the band selected ${banded} items`);
    await page.mouse.click(background.x, background.y);
    const left = await page.locator('.zq-grid-item.selected').count();
    assert(left === 0, `${left} items still selected after a press on the background`);
    // The same for a press in the gap between two items.
    await page.mouse.move(background.x, background.y);
    await page.mouse.down();
    await page.mouse.move(first.x + 5, first.y + 5, { steps: 6 });
    await page.mouse.up();
    const second = await page.locator('.zq-grid-item').nth(1).boundingBox();
    await page.mouse.click((first.x + first.width + second.x) / 2, first.y + first.height / 2);
    const inGap = await page.locator('.zq-grid-item.selected').count();
    assert(inGap === 0, `${inGap} items still selected after a press between two items`);
    await setView('list');
  });

  await journey('drop files from outside the page', async () => {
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

    const scroll = await page.evaluate(
      async (want) => {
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
      },
      `file-${String(BIG - 1).padStart(5, '0')}.txt`,
    );
    assert(scroll.lastRow === `file-${String(BIG - 1).padStart(5, '0')}.txt`, `last row ${scroll.lastRow}`);
    console.log(
      `# ${BIG} entries: listed and drawn in ${listed} ms; scrolled top to bottom in ${Math.round(scroll.total)} ms, longest frame ${Math.round(scroll.worst)} ms`,
    );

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
    const icons = iconRequestCounter();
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
      const before = icons.count();
      await scrollListThrough();
      const during = icons.count() - before;
      // Every row is a .txt file: the page asks once for the kind, never once per row.
      assert(during <= 2, `${during} icon requests while scrolling ${BIG} rows`);
      const sysIcons = await page.locator('.zq-list-row img.zq-icon-sys').count();
      assert(sysIcons > 0, 'the rows of the big folder show the system icon');
    } finally {
      icons.stop();
    }
  });

  await journey('a failed icon lookup is asked for once, however many rows scroll by', async () => {
    // Every lookup fails, as where the desktop has no icon for a kind; a reload empties the page's cache.
    await page.route('**/ipc', (route) => {
      if (!(route.request().postData() ?? '').includes('"get_file_icon"')) return route.continue();
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'no icon for this kind' }) });
    });
    const icons = iconRequestCounter();
    try {
      await page.reload();
      await page.waitForSelector('.zq-app .zq-statusbar', { timeout: 15000 });
      await openDesktop();
      await setView('list');
      await row('big').click();
      await page.waitForFunction((n) => document.querySelector('.zq-statusbar')?.textContent?.startsWith(`${n} items`), BIG, {
        timeout: 30000,
      });
      const before = icons.count();
      const worst = await scrollListThrough();
      const during = icons.count() - before;
      console.log(`# failing icon lookups: ${during} requests while scrolling ${BIG} rows, longest frame ${Math.round(worst)} ms`);
      assert(during === 0, `${during} failing icon requests while scrolling ${BIG} rows of one kind`);
      assert((await page.locator('.zq-list-row svg.zq-icon-text').count()) > 0, 'the rows keep their vector icons');
    } finally {
      icons.stop();
      await page.unroute('**/ipc');
      await page.reload();
      await page.waitForSelector('.zq-app .zq-statusbar', { timeout: 15000 });
    }
  });

  // ---- keyboard, narrow windows, names ------------------------------------------

  /** The focused element: its text, whether it shows a focus ring, and that ring's style. */
  const focused = () =>
    page.evaluate(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return {
        text: el.textContent ?? '',
        visible: el.matches(':focus-visible'),
        ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
      };
    });
  const lastCrumb = () => page.evaluate(() => [...document.querySelectorAll('.zq-crumb')].pop()?.textContent ?? '');
  const waitForCrumb = (name) =>
    page.waitForFunction(
      (n) => [...document.querySelectorAll('.zq-crumb')].pop()?.textContent === n && !document.querySelector('.zq-loading'),
      name,
      {
        timeout: 5000,
      },
    );
  const homeName = path.basename(home);
  const place = (label) => page.locator('[data-region="locations"] .zq-nav', { hasText: label }).first();

  await journey('the sidebar fits 1280×800 with the storage widget and the language picker in view', async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    const fit = await page.evaluate(() => {
      const side = document.querySelector('.zq-sidebar');
      const box = (sel) => {
        const r = document.querySelector(sel)?.getBoundingClientRect();
        return r ? { top: Math.round(r.top), bottom: Math.round(r.bottom) } : null;
      };
      return { side: box('.zq-sidebar'), storage: box('.zq-storage'), lang: box('.zq-lang-picker'), scrolled: side.scrollTop };
    });
    assert(fit.storage && fit.lang, 'the storage widget and the language picker are drawn');
    assert(fit.storage.bottom <= fit.side.bottom && fit.lang.bottom <= fit.side.bottom, `below the window: ${JSON.stringify(fit)}`);
    assert(fit.lang.bottom >= fit.side.bottom - 24, `the language picker sits at the bottom: ${JSON.stringify(fit)}`);
    assert(fit.storage.bottom <= fit.lang.top, `the storage widget sits above the language picker: ${JSON.stringify(fit)}`);
    await shot('sidebar-1280x800');

    // The picker opens from the keyboard, its list fully in the window; Enter chooses a language.
    await page.locator('.zq-lang-trigger').focus();
    await page.keyboard.press('Enter');
    const list = await page.locator('.zq-lang-dropdown').boundingBox();
    assert(list && list.y >= 0 && list.y + list.height <= 800, `language list out of the window: ${JSON.stringify(list)}`);
    await shot('language-open');
    await page.locator('.zq-lang-item[lang="en"]').focus();
    await page.keyboard.press('Enter');
    await page.locator('.zq-lang-dropdown').waitFor({ state: 'detached' });
  });

  await journey('sidebar places, volumes, tags and crumbs work from the keyboard with a focus ring', async () => {
    await place('Home').click();
    await waitForCrumb(homeName);
    await place('Home').focus();
    await page.keyboard.press('Tab');
    const onDesktop = await focused();
    assert(onDesktop.text.includes('Desktop') && onDesktop.visible && onDesktop.ring, `focus after Tab: ${JSON.stringify(onDesktop)}`);
    await shot('focus-place');
    await page.keyboard.press('Enter');
    await waitForCrumb('Desktop');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press(' ');
    await waitForCrumb(homeName);

    const volume = page.locator('.zq-volume').first();
    if ((await volume.count()) > 0) {
      await volume.focus();
      assert((await focused()).ring, 'a volume shows the focus ring');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.zq-volume.active', { timeout: 5000 });
    }

    const work = page.locator('[data-tag="Work"]');
    await work.focus();
    assert((await focused()).ring, 'a tag shows the focus ring');
    await page.keyboard.press(' ');
    await page.waitForSelector('.zq-tag-badge');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.zq-tag-badge', { state: 'detached' });

    await openDesktop();
    const crumbs = page.locator('.zq-crumb');
    await crumbs.nth((await crumbs.count()) - 1).focus();
    await page.keyboard.press('Shift+Tab');
    const crumb = await focused();
    assert(crumb.text === homeName && crumb.ring, `focus on the crumb: ${JSON.stringify(crumb)}`);
    await shot('focus-crumb');
    await page.keyboard.press('Enter');
    await waitForCrumb(homeName);
  });

  await journey('Enter and Space on a focused control act on that control, not on the selection', async () => {
    await openDesktop();
    await setView('list');
    await row('docs').click({ modifiers: ['Control'] });
    assert((await page.locator('.zq-list-row.selected').count()) === 1, 'one folder selected');
    await page.locator('.zq-view-toggle button[aria-label="Grid View"]').focus();
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-view="grid"]');
    assert((await lastCrumb()) === 'Desktop', `Enter on the view switch opened the selection: ${await lastCrumb()}`);
    await page.locator('.zq-view-toggle button[aria-label="List View"]').focus();
    await page.keyboard.press(' ');
    await page.waitForSelector('[data-view="list"]');
    assert((await lastCrumb()) === 'Desktop', 'Space on the view switch stays in the folder');
    // With no control focused, Enter still opens the one selected entry.
    assert((await page.locator('.zq-list-row.selected').count()) === 1, 'the folder is still selected');
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Enter');
    await waitForCrumb('docs');
    await page.locator('[data-nav="back"]').click();
    await openDesktop();
  });

  await journey('the status bar keeps its texts clear of the privacy badge in narrow windows', async () => {
    await openDesktop();
    await setView('list');
    await row('zeta.log').click();
    for (const width of [1280, 900, 720, 600]) {
      await page.setViewportSize({ width, height: 800 });
      const bar = await page.evaluate(() => {
        const rect = (el) => {
          const r = el.getBoundingClientRect();
          return { left: r.left, right: r.right, text: el.textContent };
        };
        const status = document.querySelector('.zq-statusbar');
        const badge = document.querySelector('.zq-privacy-badge');
        const texts = [...status.querySelectorAll('span')].filter(
          (s) => !badge.contains(s) && !s.querySelector('span') && s.textContent.trim() !== '',
        );
        return { bar: rect(status), badge: rect(badge), texts: texts.map(rect) };
      });
      assert(bar.texts.length >= 3, `count, size and selection shown: ${JSON.stringify(bar.texts)}`);
      for (const t of bar.texts) {
        const clear = t.right <= bar.badge.left + 0.5 || t.left >= bar.badge.right - 0.5;
        assert(clear, `at ${width} px "${t.text}" runs under the badge (${JSON.stringify(bar)})`);
        assert(t.right <= bar.bar.right + 0.5, `at ${width} px "${t.text}" leaves the bar`);
      }
      if (width === 600) await shot('statusbar-600');
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  await journey('names keep their spaces in every view, and grid names break between words', async () => {
    await place('Home').click();
    await waitForCrumb(homeName);
    await page.locator(`.zq-list-row[data-path="${spaced}"]`).click();
    await waitForCrumb('spaces');
    const spacedRow = page.locator(`[data-path="${path.join(spaced, SPACED)}"]`);
    const keeps = (sel) => spacedRow.locator(sel).evaluate((el) => ({ text: el.textContent, ws: getComputedStyle(el).whiteSpace }));
    const preserving = new Set(['pre', 'pre-wrap', 'break-spaces']);
    for (const [mode, sel] of [
      ['list', '.zq-name-text'],
      ['grid', '.zq-grid-name'],
      ['tree', '.zq-tree-name'],
    ]) {
      await setView(mode);
      // The tree opens its chain of folders outside the Desktop path one toggle at a time.
      while (mode === 'tree' && (await spacedRow.count()) === 0) {
        await page.locator('.zq-tree-toggle:not(.open)[aria-hidden="false"]').first().click();
      }
      const name = await keeps(sel);
      assert(name.text === SPACED && preserving.has(name.ws), `${mode}: ${JSON.stringify(name)}`);
    }

    await setView('grid');
    const lines = await page.locator(`[data-path="${path.join(spaced, WORDY)}"] .zq-grid-name`).evaluate((el) => {
      const text = el.firstChild;
      const starts = [];
      let top = null;
      for (let i = 0; i < text.length; i++) {
        const range = document.createRange();
        range.setStart(text, i);
        range.setEnd(text, i + 1);
        const r = range.getClientRects()[0];
        if (!r) continue;
        if (top !== null && r.top > top + 2) starts.push(i);
        top = r.top;
      }
      return { text: text.data, starts };
    });
    assert(lines.starts.length > 0, 'the long name wraps');
    for (const i of lines.starts) assert(lines.text[i - 1] === ' ', `a grid name breaks inside a word: ${JSON.stringify(lines)}`);
    await shot('names-grid');

    await setView('list');
    await spacedRow.click({ button: 'right' });
    await page.locator('.zq-ctx-item[data-item="preview"]').click();
    const title = await page
      .locator('.zq-modal[role="dialog"] .zq-modal-title')
      .evaluate((el) => ({ text: el.textContent, ws: getComputedStyle(el).whiteSpace }));
    assert(title.text === `Preview: ${SPACED}` && preserving.has(title.ws), `preview title: ${JSON.stringify(title)}`);
    await page.locator('.zq-modal[role="dialog"] .zq-modal-btns .zq-btn').first().click();

    // Renaming shows the name as it is; committing it unchanged renames nothing.
    await spacedRow.click();
    await page.keyboard.press('F2');
    const field = page.locator('.zq-inline-rename');
    await field.waitFor();
    assert((await field.inputValue()) === SPACED, `rename field: ${JSON.stringify(await field.inputValue())}`);
    await page.keyboard.press('Enter');
    await field.waitFor({ state: 'detached' });
    await new Promise((r) => setTimeout(r, 300));
    assert(existsSync(path.join(spaced, SPACED)), 'an unchanged rename keeps the name on disk');
    await shot('names-list');
  });

  await journey('no script errors', async () => {
    assert(problems.length === 0, problems.join(' | '));
  });
});
