#!/usr/bin/env node
// Texts and controls that wrap or shorten rather than run past their box, by geometry in
// the languages and sizes named: the batch bar and the AI popover's labels on the desktop,
// the popover's mode segments at finger size, the strategy dialog (nothing sideways, nothing
// under its buttons), the plan's title beside its controls, the storage categories' labels,
// the content matches' line numbers in one column and the tablet list's dates. Against the
// real headless back end in a temporary home folder.
//
//   node tests/browser/wrap-journeys.mjs --headless ../build/sorvanta-headless
//        [--models ../build/test-models] [--artifacts ../build/test-artifacts/wrap]
//        [--chromium /usr/bin/chromium]

import { mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  assert,
  assertNone as none,
  backendEnvironment,
  cliArg,
  installTestModel,
  journeyContext,
  launchBrowser,
  run,
  startBackend,
  tempDir,
  watchPage,
} from './harness.mjs';
import { layoutProblems, settled } from './measure.mjs';
import { cutTexts, labelsOutside, sidewaysProblems, underFooter } from './wrap-measure.mjs';

const context = journeyContext('wrap');
const { tally } = context;
const models = path.resolve(cliArg('--models', path.join(BUILD, 'test-models')));

const LANGUAGES = ['en', 'zh', 'ja', 'ko', 'de', 'fr', 'es'];
const LOCALES = { zh: 'zh-CN', en: 'en-US', ja: 'ja-JP', de: 'de-DE', es: 'es-ES', fr: 'fr-FR', ko: 'ko-KR' };
const WIDE = { width: 1280, height: 800 };
const NARROW = { width: 1000, height: 700 };
const PHONE = { width: 390, height: 844, touch: true };
const TABLET = { width: 1024, height: 768, touch: true };
/** An afternoon date: the longest time of day in the languages that write AM and PM. */
const AFTERNOON = new Date(2026, 11, 17, 15, 5);

await run(tally, async () => {
  const home = path.join(tempDir('sorvanta-wrap-'), 'home');
  const desktop = path.join(home, 'Desktop');
  mkdirSync(path.join(desktop, 'Projects'), { recursive: true });
  const files = {
    'notes.txt': 'first line\nthe needle is here\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nanother needle\n',
    'needles.md': 'needle\n',
    'budget.xlsx': 'budget sheet\n',
    'report.pdf': 'report\n',
    'holiday.jpg': 'jpeg\n',
  };
  for (const [name, text] of Object.entries(files)) {
    writeFileSync(path.join(desktop, name), text);
    utimesSync(path.join(desktop, name), AFTERNOON, AFTERNOON);
  }
  installTestModel(models, home);
  backendEnvironment({ home, english: true });
  const { relay } = await startBackend(context.headless);
  const browser = await launchBrowser({ lang: 'en-US' });
  const rows = '[data-region="files"] [data-path]';
  const page = () => context.page;

  /** A fresh page of `size` in `language`, listing the desktop. */
  const open = async (size, language) => {
    await context.page?.context().close();
    const ctx = await browser.newContext({
      viewport: { width: size.width, height: size.height },
      hasTouch: Boolean(size.touch),
      locale: LOCALES[language],
    });
    context.page = watchPage(await ctx.newPage());
    await page().goto(relay.url);
    await page().evaluate((code) => localStorage.setItem('sorvanta-locale', code), language);
    await page().reload();
    await page().locator(rows).filter({ hasText: 'notes.txt' }).first().waitFor({ timeout: 15000 });
    await settled(page());
  };
  /** The language switched in place, from the sidebar's picker. */
  const switchLanguage = async (language) => {
    await page().locator('.zq-lang-trigger').click();
    await page().locator(`.zq-lang-item[lang="${language}"]`).click();
    await page().waitForFunction((code) => document.documentElement.lang.startsWith(code), language);
    await settled(page());
  };
  const openHub = async () => {
    await page().locator('[data-region="ai-button"] .zq-ai-expand').click();
    await page().locator('.zq-ai-hub').waitFor();
    await settled(page());
  };
  const openStrategy = async () => {
    await openHub();
    await page().locator('[data-action="hub-classify"]').click();
    await page().locator('[data-dialog="ai-strategy"]').waitFor({ timeout: 5000 });
    await settled(page());
  };

  for (const size of [WIDE, NARROW]) {
    for (const language of LANGUAGES) {
      const label = `${size.width}×${size.height} in ${language}`;
      await tally.step(`${label}: with two files selected the batch bar wraps inside the window`, async () => {
        await open(size, language);
        const items = page().locator(rows);
        await items.nth(1).click();
        await items.nth(2).click({ modifiers: ['Control'] });
        await page().locator('[data-region="batch-bar"]').waitFor();
        await context.screenshot(`${language}-${size.width}-batch-bar`);
        none(await page().evaluate(layoutProblems), 'layout');
        none(await page().evaluate(labelsOutside, ['[data-region="batch-bar"] button', true]), 'batch bar');
      });

      await tally.step(`${label}: every label of the AI popover stays inside its control, on one line`, async () => {
        await page().keyboard.press('Escape');
        await openHub();
        await context.screenshot(`${language}-${size.width}-ai-hub`);
        const problems = [
          ...(await page().evaluate(labelsOutside, ['.zq-ai-hub :is(.zq-ai-hub-run, .zq-ai-hub-ghost, .zq-ai-hub-seg)', true])),
          ...(await page().evaluate(labelsOutside, ['.zq-ai-hub .zq-ai-hub-status', false])),
        ];
        none(problems, 'popover');
      });
    }
  }

  for (const [layout, size, least] of [
    ['tablet', TABLET, 44],
    ['phone', PHONE, 38],
  ]) {
    await tally.step(
      `${size.width}×${size.height} touch (${layout}): the AI popover's mode segments fill their ${least} px control`,
      async () => {
        await open(size, 'en');
        await openHub();
        const segs = await page()
          .locator('.zq-ai-hub-seg')
          .evaluateAll((els) =>
            els.map((el) => {
              const group = el.parentElement;
              const style = getComputedStyle(group);
              const inner = group.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
              return {
                text: el.textContent,
                height: el.getBoundingClientRect().height,
                inner,
                group: group.getBoundingClientRect().height,
              };
            }),
          );
        assert(segs.length === 2, `${segs.length} mode segments`);
        for (const s of segs) {
          assert(s.group >= least - 0.5, `"${s.text}": its control is ${s.group} high`);
          assert(s.height >= s.inner - 0.5, `"${s.text}" is ${s.height} high in a control of ${s.group} (${s.inner} inside)`);
        }
      },
    );
  }

  for (const size of [WIDE, NARROW, PHONE]) {
    for (const language of LANGUAGES) {
      await tally.step(
        `${size.width}×${size.height} in ${language}: the strategy dialog with a custom scheme scrolls nothing sideways and hides nothing under its buttons`,
        async () => {
          await open(size, language);
          await openStrategy();
          await page().locator('[data-dialog="ai-strategy"] [data-strategy="custom"]').click();
          await settled(page());
          await context.screenshot(`${language}-${size.width}-strategy`);
          none(await page().evaluate(sidewaysProblems, '[data-dialog="ai-strategy"]'), 'sideways');
          none(await page().evaluate(labelsOutside, ['[data-dialog="ai-strategy"] [data-mode]', true]), 'modes');
          none(await page().evaluate(underFooter, ['[data-dialog="ai-strategy"]', '.zq-modal-btns']), 'covered');
        },
      );
    }
  }

  await tally.step('the plan is made for the desktop folder', async () => {
    await open(WIDE, 'en');
    await openStrategy();
    await page().locator('[data-strategy="by-type"]').click();
    await page().locator('[data-action="start-analysis"]').click();
    await page().locator('[data-view="ai-classify"] [data-category]').first().waitFor({ timeout: 60000 });
  });
  for (const language of LANGUAGES) {
    await tally.step(
      `the plan's title in ${language} keeps its words at 1280, 1000 and 700 px, its controls inside the header`,
      async () => {
        await page().setViewportSize(WIDE);
        await switchLanguage(language);
        const problems = [];
        for (const width of [1280, 1000, 700]) {
          await page().setViewportSize({ width, height: 700 });
          await settled(page());
          await context.screenshot(`${language}-${width}-plan`);
          const found = await page()
            .locator('[data-view="ai-classify"] .zq-result-head')
            .evaluate((head) => {
              const title = head.querySelector('.zq-result-title');
              const box = head.getBoundingClientRect();
              const out = [];
              if (title.scrollWidth > title.clientWidth + 1)
                out.push(`title "${title.textContent}" ${title.scrollWidth} wide in ${title.clientWidth}`);
              for (const el of head.querySelectorAll('button')) {
                const b = el.getBoundingClientRect();
                if (b.right > box.right + 1 || b.bottom > box.bottom + 1) out.push(`"${el.textContent}" past the header`);
              }
              return out;
            });
          problems.push(...found.map((p) => `${width}: ${p}`));
          problems.push(...(await page().evaluate(labelsOutside, ['[data-view="ai-classify"] .zq-result-head button', true])));
        }
        none(problems, 'plan header');
      },
    );
  }

  await tally.step('1280×800 in English: the storage analysis opens', async () => {
    await open(WIDE, 'en');
    await page().locator('[data-region="storage"] [role="button"]').click();
    await page().locator('[data-view="storage-analysis"] .zq-category').first().waitFor({ timeout: 30000 });
  });
  for (const language of LANGUAGES) {
    await tally.step(
      `the storage categories' labels in ${language} fit their column or end in an ellipsis with the whole text as title`,
      async () => {
        await switchLanguage(language);
        const problems = [];
        for (const size of [WIDE, NARROW]) {
          await page().setViewportSize(size);
          await settled(page());
          await context.screenshot(`${language}-${size.width}-storage`);
          const found = await page()
            .locator('.zq-category')
            .evaluateAll((els) =>
              els
                .map((row) => [
                  row.querySelector('.zq-category-label').getBoundingClientRect(),
                  row.querySelector('.zq-bar').getBoundingClientRect(),
                ])
                .filter(([label, bar]) => label.right > bar.left + 0.5)
                .map(([label, bar]) => `a label ends at ${label.right} over its bar at ${bar.left}`),
            );
          for (const c of await page().evaluate(cutTexts, '.zq-category-label')) {
            if (!c.ellipsis) found.push(`"${c.text}" cut without an ellipsis`);
            if (c.title !== c.text) found.push(`"${c.text}" cut, its title "${c.title}"`);
          }
          problems.push(...found.map((p) => `${size.width}: ${p}`));
        }
        none(problems, 'categories');
      },
    );
  }

  await tally.step('1280×800 in English: the content matches show their line numbers in one right-aligned column', async () => {
    await open(WIDE, 'en');
    await page().locator('.zq-search-mode-toggle').click();
    await page().locator('.zq-search-input').fill('needle');
    await page().locator('.zq-search-input').press('Enter');
    await page().locator('.zq-content-row').nth(2).waitFor({ timeout: 15000 });
    await context.screenshot('content-matches');
    const lines = await page()
      .locator('.zq-content-row')
      .evaluateAll((els) =>
        els.map((row) => {
          const text = row.querySelector('.zq-content-row-text').getBoundingClientRect();
          return { line: row.querySelector('.zq-content-match-line').getBoundingClientRect().right, end: text.right };
        }),
      );
    const rights = lines.map((l) => Math.round(l.line));
    assert(Math.max(...rights) - Math.min(...rights) <= 1, `line numbers end at ${rights.join(', ')}`);
    assert(
      lines.every((l) => Math.abs(l.line - l.end) <= 1),
      `line numbers at ${rights.join(', ')}, rows end at ${lines.map((l) => Math.round(l.end)).join(', ')}`,
    );
  });

  for (const language of LANGUAGES) {
    await tally.step(`1024×768 touch (tablet) in ${language}: every date of the list is whole`, async () => {
      await open(TABLET, language);
      await page().locator('.zq-view-toggle button').first().click();
      await page().locator('[data-view="list"] .zq-list-row .zq-date').first().waitFor();
      await settled(page());
      await context.screenshot(`${language}-tablet-list`);
      const cut = await page().evaluate(cutTexts, '[data-view="list"] .zq-list-row .zq-date');
      none(
        cut.map((c) => `"${c.text}" ${c.whole} in ${c.room}`),
        'dates cut',
      );
    });
  }
  await context.page?.context().close();
  context.page = null;
});
