#!/usr/bin/env node
// A press on the file view's background clears the selection: in the grid and the list at
// 1280×800, a rubber band selects three entries, then a plain press on each bare area of
// the view (its padding, also where it was before the batch bar pushed the view down, the
// gap between two entries, the space below the last one) must leave nothing selected. Against the real headless back end in a temporary home folder.
//
//   node tests/browser/background-press-journeys.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/background-press] [--chromium /usr/bin/chromium]

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { assert, backendEnvironment, journeyContext, launchBrowser, openPage, run, startBackend, tempDir } from './harness.mjs';

const context = journeyContext('background-press');
const { tally } = context;
const NAMES = ['a-notes.txt', 'b-plan.md', 'c-budget.csv', 'd-photo.jpg', 'e-song.mp3'];

await run(tally, async () => {
  const home = path.join(tempDir('sorvanta-press-'), 'home');
  const desktop = path.join(home, 'Desktop');
  mkdirSync(desktop, { recursive: true });
  for (const name of NAMES) writeFileSync(path.join(desktop, name), `${name}\n`);
  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(context.headless);
  const { page } = await openPage(await launchBrowser({ lang: 'en-US' }));
  context.page = page;
  await page.goto(relay.url);

  const views = {
    grid: { button: 'Grid View', item: '.zq-grid-item' },
    list: { button: 'List View', item: '.zq-list-row' },
  };
  /** The boxes of the view and of its entries, in the order drawn. */
  const boxes = (item) =>
    page.evaluate(
      (sel) => ({
        view: document.querySelector('[data-region="files"]').getBoundingClientRect().toJSON(),
        items: [...document.querySelectorAll(`[data-region="files"] ${sel}`)].map((el) => el.getBoundingClientRect().toJSON()),
      }),
      item,
    );
  const selectedCount = () => page.locator('[data-region="files"] .selected').count();

  /**
   * A band from the bare space under the entries over three of them: in the grid up to the
   * first one's corner from under the third, in the list (whose rows span its width) up to the
   * third row from the end.
   */
  const bandOverThree = async (item) => {
    const { items } = await boxes(item);
    const below = Math.max(...items.map((b) => b.bottom)) + 6;
    const grid = item === '.zq-grid-item';
    const [from, to] = grid ? [items[2], items[0]] : [items[0], items[items.length - 3]];
    await page.mouse.move(grid ? from.right - 4 : from.x + 40, below);
    await page.mouse.down();
    await page.mouse.move(to.x + (grid ? 5 : 60), to.y + 5, { steps: 6 });
    await page.mouse.up();
    const banded = await selectedCount();
    assert(banded === 3, `the band selected ${banded} entries`);
  };

  /**
   * The bare areas of the view, measured once three entries are selected (the batch bar is
   * shown then), and `before`: where the padding's corner was before the batch bar pushed the
   * view down, where a user who started the band there presses again.
   */
  const areas = async (item, before) => {
    const { view, items } = await boxes(item);
    const [first, second] = items;
    const last = items[items.length - 1];
    const found = {};
    if (item === '.zq-grid-item') {
      found['the padding 8 px in from the top-left corner'] = { x: view.x + 8, y: view.y + 8 };
      found['the padding where it was before the batch bar appeared'] = { x: before.x + 8, y: before.y + 8 };
      found['the gap between two entries'] = { x: (first.right + second.x) / 2, y: first.y + first.height / 2 };
    }
    found['the space below the last entry'] = { x: view.x + 60, y: (last.bottom + view.bottom) / 2 };
    return found;
  };

  for (const [mode, { button, item }] of Object.entries(views)) {
    await tally.step(`1280×800 ${mode}: a plain press on every bare area of the view clears a banded selection`, async () => {
      await page.locator(`.zq-view-toggle button[aria-label="${button}"]`).click();
      await page
        .locator(`[data-view="${mode}"] ${item}`)
        .nth(NAMES.length - 1)
        .waitFor({ timeout: 10000 });
      const problems = [];
      const before = (await boxes(item)).view;
      await bandOverThree(item);
      for (const [where, point] of Object.entries(await areas(item, before))) {
        if ((await selectedCount()) === 0) await bandOverThree(item);
        const target = await page.evaluate(({ x, y }) => String(document.elementFromPoint(x, y)?.className ?? 'nothing'), point);
        await page.mouse.click(point.x, point.y);
        const left = await selectedCount();
        if (left !== 0) problems.push(`${where} (${Math.round(point.x)}, ${Math.round(point.y)} on ${target}): ${left} still selected`);
      }
      await context.screenshot(`${mode}-after-presses`);
      assert(problems.length === 0, problems.join(' | '));
    });
  }
});
