#!/usr/bin/env node
// File operations against the real headless back end in a temporary home folder: trash a
// file and restore it, empty the trash, compress a selection and open the archive, export
// an encrypted archive and decrypt it with a wrong and the right passphrase, delete
// permanently after the confirmation, move a file to a picked folder, show a file's hash.
// A screenshot of each dialog is kept.
//
//   node tests/browser/fileops-journeys.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/fileops] [--chromium /usr/bin/chromium]

import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { assert, backendEnvironment, journeyContext, launchBrowser, openPage, run, startBackend, tempDir } from './harness.mjs';

let page = null;
const { headless, screenshot: shot, tally } = journeyContext('fileops', () => page);

const PASSPHRASE = 'Correct-Horse-42';

await run(tally, async () => {
  const tmp = tempDir('sorvanta-fileops-');
  const home = path.join(tmp, 'home');
  const desktop = path.join(home, 'Desktop');
  const vault = path.join(desktop, 'Vault');
  mkdirSync(vault, { recursive: true });
  for (const name of ['keep.txt', 'alpha.txt', 'beta.txt', 'gone.txt', 'old.txt', 'moving.txt', 'hashed.txt'])
    writeFileSync(path.join(desktop, name), `${name}\n`);
  writeFileSync(path.join(vault, 'secret.txt'), 'secret contents\n');

  backendEnvironment({ home, english: true });
  const target = path.join(home, 'Documents');
  mkdirSync(target, { recursive: true });
  const { relay, ipc } = await startBackend(headless, { pickFolder: target });
  const opened = await openPage(await launchBrowser({ lang: 'en-US' }), { locale: 'en-US', dialogs: true });
  page = opened.page;

  const rows = '[data-region="files"] [data-path]';
  const item = (name) => page.locator(rows).filter({ hasText: name }).first();
  const names = () => page.locator(rows).evaluateAll((els) => els.map((e) => e.textContent.trim()));
  const dialog = (name) => page.locator(`[data-dialog="${name}"]`);
  const toast = () => page.locator('.zq-toast:not(.busy)');
  const menuItem = async (entry, action) => {
    await item(entry).click({ button: 'right' });
    await page.locator(`.zq-ctx-menu [data-item="${action}"]`).click();
  };
  const waitListed = (name, present = true) =>
    page.waitForFunction(
      ([sel, n, want]) => [...document.querySelectorAll(sel)].some((e) => e.textContent.trim() === n) === want,
      [rows, name, present],
      { timeout: 10000 },
    );

  await page.goto(relay.url);
  await item('keep.txt').waitFor({ timeout: 15000 });

  await tally.step('trash a file from its menu and restore it from the trash', async () => {
    await menuItem('keep.txt', 'delete');
    await dialog('delete-confirm').waitFor();
    await shot('delete-confirm');
    await dialog('delete-confirm').locator('[data-action="move-to-trash"]').click();
    await waitListed('keep.txt', false);
    assert(!existsSync(path.join(desktop, 'keep.txt')), 'keep.txt still on disk');
    await page.locator('[data-region="places"] button', { hasText: 'Recently Deleted' }).first().click();
    await dialog('trash').waitFor();
    await shot('trash');
    const row = dialog('trash').locator('.zq-trash-row', { hasText: 'keep.txt' });
    const restored = toast().filter({ hasText: 'keep.txt' }).waitFor({ timeout: 10000 });
    await row.locator('[data-action="restore"]').click();
    await restored;
    await page.keyboard.press('Escape');
    await page
      .locator('.zq-modal-overlay')
      .click({ position: { x: 5, y: 5 } })
      .catch(() => {});
    await waitListed('keep.txt');
    assert(existsSync(path.join(desktop, 'keep.txt')), 'keep.txt not restored on disk');
  });

  await tally.step('empty the trash without a further question', async () => {
    await menuItem('old.txt', 'delete');
    await dialog('delete-confirm').locator('[data-action="move-to-trash"]').click();
    await waitListed('old.txt', false);
    await page.locator('[data-region="places"] button', { hasText: 'Recently Deleted' }).first().click();
    await dialog('trash').locator('.zq-trash-row', { hasText: 'old.txt' }).waitFor();
    await dialog('trash').locator('[data-action="empty-trash"]').click();
    await dialog('trash').locator('.zq-trash-empty').waitFor({ timeout: 10000 });
    await shot('trash-emptied');
    const listedTrash = await ipc('list_trash');
    assert(Array.isArray(listedTrash.ok) && listedTrash.ok.length === 0, `trash holds ${JSON.stringify(listedTrash)}`);
    await page.locator('.zq-modal-overlay').click({ position: { x: 5, y: 5 } });
  });

  await tally.step('compress a selection into a UTC-named archive and open it', async () => {
    await item('alpha.txt').click();
    await item('beta.txt').click({ modifiers: ['Control'] });
    await page.locator('[data-region="batch-bar"]').waitFor();
    await shot('batch-bar');
    await page.locator('[data-action="batch-compress"]').click();
    await page.waitForFunction(
      (sel) => [...document.querySelectorAll(sel)].some((e) => /^archive-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.zip$/.test(e.textContent.trim())),
      rows,
      { timeout: 10000 },
    );
    const archive = (await names()).find((n) => n.startsWith('archive-'));
    await menuItem(archive, 'decompress');
    const folder = archive.replace(/\.zip$/, '');
    await waitListed(folder);
    const inside = readdirSync(path.join(desktop, folder)).sort();
    assert(JSON.stringify(inside) === JSON.stringify(['alpha.txt', 'beta.txt']), `archive holds ${inside}`);
  });

  await tally.step('export an encrypted archive, then decrypt it with a wrong and the right passphrase', async () => {
    await item('Vault').dblclick();
    await item('secret.txt').waitFor();
    await menuItem('secret.txt', 'encrypt');
    const enc = dialog('enc-zip');
    await enc.locator('input').fill('weakpass');
    assert(await enc.locator('[data-action="confirm"]').isDisabled(), 'a weak passphrase can be confirmed');
    await enc.locator('input').fill(PASSPHRASE);
    await enc.locator('.zq-strength.strong').waitFor();
    await shot('enc-zip');
    const exported = toast().filter({ hasText: 'Exported' }).waitFor({ timeout: 15000 });
    await enc.locator('[data-action="confirm"]').click();
    await exported;
    await page.waitForFunction((sel) => [...document.querySelectorAll(sel)].some((e) => e.textContent.trim().endsWith('.zip')), rows);
    const archive = (await names()).find((n) => n.endsWith('.zip'));

    await menuItem(archive, 'decrypt');
    const dec = dialog('zip-decrypt');
    await dec.locator('input').fill('Wrong-Horse-42');
    const refused = toast().filter({ hasText: 'Wrong password' }).waitFor({ timeout: 10000 });
    await dec.locator('[data-action="decrypt"]').click();
    await refused;
    await shot('zip-decrypt-wrong');
    assert(await dec.isVisible(), 'the dialog closed after a wrong passphrase');
    await dec.locator('input').fill(PASSPHRASE);
    const extracted = toast().filter({ hasText: 'Extracted' }).waitFor({ timeout: 10000 });
    await dec.locator('[data-action="decrypt"]').click();
    await dec.waitFor({ state: 'detached', timeout: 10000 });
    await extracted;
    const folder = archive.replace(/\.zip$/, '');
    await waitListed(folder);
    assert(existsSync(path.join(vault, folder, 'secret.txt')), 'secret.txt not extracted');
    await page.locator('.zq-crumb', { hasText: 'Desktop' }).click();
    await item('gone.txt').waitFor();
  });

  await tally.step('delete permanently after the confirmation', async () => {
    await menuItem('gone.txt', 'delete');
    await dialog('delete-confirm').locator('[data-action="permanent-delete"]').click();
    await waitListed('gone.txt', false);
    await shot('permanently-deleted');
    assert(!existsSync(path.join(desktop, 'gone.txt')), 'gone.txt still on disk');
    const listedTrash = await ipc('list_trash');
    assert(!JSON.stringify(listedTrash.ok).includes('gone.txt'), 'gone.txt went to the trash');
  });

  await tally.step('move a file to the folder picked in the dialog', async () => {
    const moved = toast().filter({ hasText: 'Moved 1' }).waitFor({ timeout: 10000 });
    await menuItem('moving.txt', 'move');
    await waitListed('moving.txt', false);
    await moved;
    assert(existsSync(path.join(target, 'moving.txt')), 'moving.txt not in the picked folder');
  });

  await tally.step("show a file's BLAKE3 hash", async () => {
    const expected = await ipc('calculate_hash', { path: path.join(desktop, 'hashed.txt'), algorithm: 'blake3' });
    await menuItem('hashed.txt', 'hash');
    const box = dialog('hash').locator('[data-hash]');
    await box.waitFor({ timeout: 10000 });
    await shot('hash');
    const shown = (await box.textContent()).trim();
    assert(shown === expected.ok.hex, `hash ${shown}, expected ${expected.ok.hex}`);
    assert((await dialog('hash').textContent()).includes('BLAKE3'), 'no algorithm name');
  });

  assert(opened.problems.length === 0, `page problems: ${opened.problems.join('; ')}`);
});
