#!/usr/bin/env node
// Whether the page's controls fit and can be hit, against the real headless back end in a
// temporary home folder: the toolbar keeps its height when the AI switch hides the scope
// segment and stays inside narrow windows, the sidebar's storage scope and volume bars in
// every language, the strategy dialog's mode row and the plan's mode segment, and on a
// touch tablet and a phone every control of the touch layouts at finger size, the AI
// sheet above the bottom navigation and the storage categories within the screen.
//
//   node tests/browser/fit-journeys.mjs --headless ../build/sorvanta-headless
//        [--models ../build/test-models] [--artifacts ../build/test-artifacts/fit]
//        [--chromium /usr/bin/chromium]

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  assert,
  assertNone as none,
  artifactsArg,
  backendEnvironment,
  cliArg,
  createTally,
  headlessArg,
  installTestModel,
  launchBrowser,
  run,
  screenshots,
  slug,
  startBackend,
  tempDir,
} from './harness.mjs';
import { layoutProblems, settled, touchTargetProblems } from './measure.mjs';

const headless = headlessArg(path.join(BUILD, 'sorvanta-headless'));
const artifacts = artifactsArg(path.join(BUILD, 'test-artifacts', 'fit'));
const models = path.resolve(cliArg('--models', path.join(BUILD, 'test-models')));

let page = null;
const shot = screenshots(() => page, artifacts, { quiet: true });
const tally = createTally({ onFailure: (name) => shot(`failed-${slug(name)}`) });

const LANGUAGES = ['en', 'zh', 'ja', 'ko', 'de', 'fr', 'es'];
const LOCALES = { zh: 'zh-CN', en: 'en-US', ja: 'ja-JP', de: 'de-DE', es: 'es-ES', fr: 'fr-FR', ko: 'ko-KR' };
const DESKTOP_SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 768 },
  { width: 1000, height: 700 },
];
const TABLET = { width: 1024, height: 768, touch: true };
const PHONE = { width: 390, height: 844, touch: true };
/** Touch targets by layout: everything, and the phone toolbar's compact controls. */
const TARGETS = { tablet: [44, 44], phone: [44, 38] };

await run(tally, async () => {
  const home = path.join(tempDir('sorvanta-fit-'), 'home');
  const desktop = path.join(home, 'Desktop');
  mkdirSync(path.join(desktop, 'Projects'), { recursive: true });
  for (const name of ['notes.txt', 'holiday.jpg', 'song.mp3', 'budget.xlsx', 'report.pdf', 'clip.mp4']) {
    writeFileSync(path.join(desktop, name), `${name} contents\n`);
  }
  installTestModel(models, home);
  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(headless);
  const browser = await launchBrowser({ lang: 'en-US' });
  const rows = '[data-region="files"] [data-path]';

  /** A fresh page of `size` in `language`, listing the home folder. */
  const open = async (size, language) => {
    await page?.context().close();
    const context = await browser.newContext({
      viewport: { width: size.width, height: size.height },
      hasTouch: Boolean(size.touch),
      locale: LOCALES[language],
    });
    page = await context.newPage();
    await page.goto(relay.url);
    await page.evaluate((code) => localStorage.setItem('sorvanta-locale', code), language);
    await page.reload();
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    await settled(page);
  };
  const aiButton = () => page.locator('[data-region="ai-button"] .zq-ai-expand');
  const toolbarHeight = () => page.locator('.zq-toolbar').evaluate((el) => el.getBoundingClientRect().height);

  /** The desktop listed: the page starts there. */
  const openDesktopFolder = async () => {
    await page.locator('.zq-crumb').last().filter({ hasText: 'Desktop' }).waitFor({ timeout: 10000 });
    await page.locator(rows).filter({ hasText: 'notes.txt' }).first().waitFor();
  };

  /** The strategy dialog, opened from the AI assistant. */
  const openStrategy = async () => {
    await aiButton().click();
    await page.locator('[data-action="hub-classify"]').click();
    await page.locator('[data-dialog="ai-strategy"]').waitFor({ timeout: 5000 });
    await settled(page);
  };

  /** The desktop classified by type: the plan on screen. */
  const classifyDesktop = async () => {
    await openDesktopFolder();
    await openStrategy();
    await page.locator('[data-strategy="by-type"]').click();
    await page.locator('[data-action="start-analysis"]').click();
    await page.locator('[data-view="ai-classify"] [data-category]').first().waitFor({ timeout: 60000 });
    await settled(page);
  };

  for (const size of DESKTOP_SIZES) {
    for (const language of LANGUAGES) {
      const label = `${size.width}×${size.height} in ${language}`;
      await open(size, language);

      await tally.step(`${label}: the toolbar's controls stay inside the window`, async () => {
        await shot(`${language}-${size.width}x${size.height}`);
        none(await page.evaluate(layoutProblems), 'layout');
        const toggle = await page.locator('.zq-view-toggle button').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().right));
        assert(toggle.length === 3 && toggle.every((right) => right <= size.width), `view toggle ends at ${toggle.join(', ')}`);
      });

      await tally.step(`${label}: the AI switch leaves the toolbar's height as it was`, async () => {
        const before = await toolbarHeight();
        await page.locator('.zq-search-ai-toggle').click();
        await page.locator('.zq-search.ai').waitFor();
        const on = await toolbarHeight();
        none(await page.evaluate(layoutProblems), 'AI switch on');
        await page.locator('.zq-search-ai-toggle').click();
        await page.locator('.zq-search.ai').waitFor({ state: 'detached' });
        const after = await toolbarHeight();
        assert(Math.abs(on - before) < 0.5 && Math.abs(after - before) < 0.5, `toolbar ${before} → ${on} → ${after} px high`);
      });

      if (size.width !== 1280) continue;
      await tally.step(`${label}: the storage widget's scope button reads whole inside the sidebar`, async () => {
        const found = await page.evaluate(() => {
          const side = document.querySelector('.zq-sidebar').getBoundingClientRect();
          const button = document.querySelector('.zq-storage .zq-drive-select');
          const text = button.querySelector('.zq-drive-select-label');
          const box = button.getBoundingClientRect();
          const problems = [];
          if (box.left < side.left || box.right > side.right)
            problems.push(`button at ${box.left}–${box.right} in ${side.left}–${side.right}`);
          if (text.scrollWidth > text.clientWidth + 1)
            problems.push(`"${text.textContent}" ${text.scrollWidth} wide in ${text.clientWidth}`);
          const title = document.querySelector('.zq-storage-title');
          if (title.scrollWidth > title.clientWidth + 1) problems.push(`title ${title.scrollWidth} wide in ${title.clientWidth}`);
          return problems;
        });
        none(found, 'storage scope');
      });

      await tally.step(`${label}: each volume's usage bar shows its fill`, async () => {
        // The volumes are listed after the first folder: wait until they are there.
        const listed = page.locator('[data-region="volumes"] .zq-volume-bar');
        await listed
          .first()
          .waitFor({ timeout: 15000 })
          .catch(() => {}); // none in time: the count below says so
        // A later listing may move a fill (it slides): measure each once it has come to rest.
        const bars = await listed.evaluateAll(async (els) => {
          const fills = els.map((bar) => bar.querySelector('.zq-volume-bar-fill'));
          await Promise.all(fills.flatMap((fill) => fill.getAnimations().map((a) => a.finished.catch(() => {}))));
          return els.map((bar, i) => ({
            share: parseFloat(fills[i].style.width),
            bar: bar.getBoundingClientRect().width,
            fill: fills[i].getBoundingClientRect(),
          }));
        });
        assert(bars.length > 0, 'no volume bars');
        for (const { share, bar, fill } of bars) {
          const expected = (bar * share) / 100;
          assert(Math.abs(fill.width - expected) < 1.5 && fill.height >= 2, `fill of ${share} % is ${fill.width}×${fill.height} in ${bar}`);
        }
      });
    }
  }

  for (const language of ['de', 'es', 'fr', 'en']) {
    await tally.step(
      `1280×800 in ${language}: the strategy dialog's mode switch is one segmented row; Custom keeps Cancel and Start in sight`,
      async () => {
        await open(DESKTOP_SIZES[0], language);
        await openStrategy();
        const dialog = page.locator('[data-dialog="ai-strategy"]');
        const modes = await dialog.locator('[data-mode]').evaluateAll((els) =>
          els.map((el) => ({
            top: Math.round(el.getBoundingClientRect().top),
            height: el.getBoundingClientRect().height,
            group: el.parentElement.className,
            same: el.parentElement === els[0].parentElement,
            cut: el.scrollWidth > el.clientWidth + 1,
          })),
        );
        assert(modes.length === 2, `${modes.length} mode buttons`);
        assert(
          modes.every((m) => m.same && m.group.includes('zq-mode-seg')),
          `modes in ${modes.map((m) => m.group).join(', ')}`,
        );
        assert(modes[0].top === modes[1].top && !modes.some((m) => m.cut), `modes at ${JSON.stringify(modes)}`);
        const seg = await dialog.locator('.zq-mode-seg').boundingBox();
        assert(seg.height <= 44, `the segment is ${seg.height} high: its labels wrap`);
        await dialog.locator('[data-strategy="custom"]').click();
        await settled(page);
        await shot(`${language}-1280x800-strategy-custom`);
        for (const name of ['cancel', 'start-analysis']) {
          const hit = await dialog
            .locator(`.zq-modal-btns button`)
            .nth(name === 'cancel' ? 0 : 1)
            .evaluate((el) => {
              const box = el.getBoundingClientRect();
              const at = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
              return { inside: box.bottom <= window.innerHeight && box.top >= 0, hit: Boolean(at && el.contains(at)), bottom: box.bottom };
            });
          assert(hit.inside && hit.hit, `${name} at ${hit.bottom} (in sight: ${hit.inside}, hit: ${hit.hit})`);
        }
      },
    );
  }

  await tally.step("1000×700 in French: the plan's mode labels are whole, one line each", async () => {
    await open(DESKTOP_SIZES[2], 'fr');
    await classifyDesktop();
    await shot('fr-1000x700-plan');
    const labels = await page.locator('[data-view="ai-classify"] .zq-result-head [data-plan-mode]').evaluateAll((els) =>
      els.map((el) => {
        const box = el.getBoundingClientRect();
        const seg = el.parentElement.getBoundingClientRect();
        const text = document.createRange();
        text.selectNodeContents(el);
        const line = parseFloat(getComputedStyle(el).fontSize) * 1.6;
        return {
          text: el.textContent,
          cut: el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1 || box.right > seg.right + 1,
          lines: text.getBoundingClientRect().height > line,
        };
      }),
    );
    assert(labels.length === 2, `${labels.length} mode labels in the plan's header`);
    none(
      labels.filter((l) => l.cut || l.lines).map((l) => l.text),
      'cut or wrapped',
    );
    none(await page.evaluate(layoutProblems), 'layout');
  });

  for (const [layout, size] of [
    ['tablet', TABLET],
    ['phone', PHONE],
  ]) {
    const [min, compact] = TARGETS[layout];
    const label = `${size.width}×${size.height} touch (${layout})`;
    const targets = (root = '.zq-app') => page.evaluate(touchTargetProblems, [min, compact, root]);

    await tally.step(`${label}: every control of the file view, with a search typed, is finger-sized`, async () => {
      await open(size, 'en');
      await openDesktopFolder();
      await page.locator('.zq-search-input').fill('not');
      await page.locator('.zq-search-clear').waitFor();
      await settled(page);
      await shot(`${layout}-files`);
      none(await targets(), 'targets');
      none(await page.evaluate(layoutProblems), 'layout');
    });

    await tally.step(`${label}: the AI assistant's controls are finger-sized, in sight and above the navigation`, async () => {
      await aiButton().click();
      await page.locator('.zq-ai-hub').waitFor();
      await settled(page);
      await shot(`${layout}-ai-hub`);
      none(await targets('.zq-ai-hub'), 'targets');
      const hidden = await page.locator('.zq-ai-hub :is(button, [role="switch"])').evaluateAll((els) =>
        els
          .filter((el) => {
            el.scrollIntoView({ block: 'nearest' });
            const box = el.getBoundingClientRect();
            const at = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return !(at && el.contains(at)) || box.bottom > window.innerHeight;
          })
          .map((el) => `"${el.textContent.trim().slice(0, 20)}"`),
      );
      none(hidden, 'covered or out of sight');
      await page.keyboard.press('Escape');
    });

    await tally.step(`${label}: the storage view's categories fit the screen and its controls are finger-sized`, async () => {
      await open(size, 'en');
      if (layout === 'phone') {
        await page.locator('[data-action="drawer"]').click();
        await page.locator('.zq-sidebar-drawer').waitFor();
      }
      await page.locator('[data-region="storage"] [role="button"]').click();
      await page.locator('[data-view="storage-analysis"] .zq-category').first().waitFor({ timeout: 30000 });
      await settled(page);
      await shot(`${layout}-storage`);
      const rows = await page.locator('.zq-category').evaluateAll((els) =>
        els
          .map((el) => {
            const box = el.getBoundingClientRect();
            const bar = el.querySelector('.zq-bar').getBoundingClientRect();
            const arrow = el.querySelector('.zq-category-arrow').getBoundingClientRect();
            const problems = [];
            if (box.right > window.innerWidth || el.scrollWidth > el.clientWidth + 1)
              problems.push(`row ${el.scrollWidth} in ${box.width}`);
            if (bar.width < 24) problems.push(`bar ${bar.width} wide`);
            if (arrow.right > box.right || arrow.width === 0) problems.push(`› at ${arrow.left}–${arrow.right} in ${box.right}`);
            return problems.length ? `${el.dataset.kind}: ${problems.join(', ')}` : '';
          })
          .filter(Boolean),
      );
      none(rows, 'categories');
      none(await page.evaluate(layoutProblems), 'layout');
      await page.locator('.zq-category').first().click();
      await page.locator('[data-kind-badge] button').waitFor();
      await settled(page);
      await shot(`${layout}-storage-kind`);
      none(await targets(), 'targets');
    });

    await tally.step(`${label}: the strategy dialog and the plan's controls are finger-sized`, async () => {
      await open(size, 'en');
      await openDesktopFolder();
      await openStrategy();
      await shot(`${layout}-strategy`);
      none(await targets('[data-dialog="ai-strategy"]'), 'strategy dialog');
      await page.locator('[data-strategy="by-type"]').click();
      await page.locator('[data-action="start-analysis"]').click();
      await page.locator('[data-view="ai-classify"] [data-category]').first().waitFor({ timeout: 60000 });
      await settled(page);
      await shot(`${layout}-plan`);
      none(await targets(), 'plan');
    });
  }
  await page?.context().close();
  page = null;
});
