#!/usr/bin/env node
// The page's look at three window sizes in two languages, against the real headless back
// end in a temporary home folder: the first-run wizard and the marker it leaves, a
// screenshot of each size and language checked for overflow and clipped text, and the
// phone layout at 390×844 with its bottom navigation, drawer and sheets, and an update
// offered by a scripted updater: refused once, then installed with the application restarted.
//
//   node tests/browser/layout-journeys.mjs --headless ../build/sorvanta-headless
//        [--artifacts ../build/test-artifacts/layout] [--chromium /usr/bin/chromium]

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  BUILD,
  Skip,
  artifactsArg,
  assert,
  backendEnvironment,
  createTally,
  headlessArg,
  launchBrowser,
  onboardingMarker,
  openPage,
  run,
  screenshots,
  slug,
  startBackend,
  tempDir,
  watchPage,
} from './harness.mjs';
import { layoutProblems, settled, smallTouchTargets } from './measure.mjs';

const headless = headlessArg(path.join(BUILD, 'sorvanta-headless'));
const artifacts = artifactsArg(path.join(BUILD, 'test-artifacts', 'layout'));

let page = null;
const shot = screenshots(() => page, artifacts, { announce: false, quiet: false });
const tally = createTally({ onFailure: (name) => shot(`failed-${slug(name)}`).catch(() => {}) });

const SIZES = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'narrow', width: 1000, height: 700 },
  { name: 'phone', width: 390, height: 844 },
];
const LANGUAGES = ['en', 'zh'];
/** Desktop sizes are checked in all seven languages, the phone in two. */
const ALL_LANGUAGES = ['zh', 'en', 'ja', 'de', 'es', 'fr', 'ko'];
const BROWSER_LOCALES = { zh: 'zh-CN', en: 'en-US', ja: 'ja-JP', de: 'de-DE', es: 'es-ES', fr: 'fr-FR', ko: 'ko-KR' };

/** Whether the breadcrumb shows the current folder's crumb whole. */
function currentFolderShown() {
  const bar = document.querySelector('.zq-breadcrumb-inner');
  const crumbs = bar?.querySelectorAll('.zq-crumb');
  if (!bar || !crumbs?.length) return 'no breadcrumb';
  const box = bar.getBoundingClientRect();
  const last = crumbs[crumbs.length - 1].getBoundingClientRect();
  return last.left >= box.left - 1 && last.right <= box.right + 1 && last.width > 0
    ? ''
    : `current folder at ${last.left}–${last.right} in ${box.left}–${box.right}`;
}

await run(tally, async () => {
  const tmp = tempDir('sorvanta-layout-');
  const home = path.join(tmp, 'home');
  const desktop = path.join(home, 'Desktop');
  mkdirSync(path.join(desktop, 'Projects with a rather long folder name'), { recursive: true });
  for (const name of [
    'notes.txt',
    'budget 2026.xlsx',
    'a-very-long-file-name-that-keeps-going-and-going-without-any-break.pdf',
    '照片 夏天.jpg',
  ]) {
    writeFileSync(path.join(desktop, name), `${name}\n`);
  }
  backendEnvironment({ home, english: true, firstRun: true });
  // The updater offers nothing until the update steps fill this in.
  const update = { version: null };
  const { relay } = await startBackend(headless, { update });
  const browser = await launchBrowser({ lang: 'en-US' });

  const rows = '[data-region="files"] [data-path]';
  const onboarding = () => page.locator('[data-dialog="onboarding"]');
  const open = async (size, language) => {
    const opened = await openPage(browser, { locale: BROWSER_LOCALES[language] });
    page = opened.page;
    await page.setViewportSize({ width: size.width, height: size.height });
    await page.goto(relay.url);
    await page.evaluate(([key, code]) => localStorage.setItem(key, code), ['sorvanta-locale', language]);
    await page.reload();
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    return opened;
  };

  await tally.step('a first run shows the wizard; closing it with ✕ leaves no marker and it shows again', async () => {
    await open(SIZES[0], 'en');
    await onboarding().waitFor({ timeout: 10000 });
    await shot('onboarding-welcome-en-1280x800');
    await onboarding().locator('.zq-modal-close').click();
    await onboarding().waitFor({ state: 'detached' });
    assert(!existsSync(onboardingMarker(home)), 'the marker was made by ✕');
    await page.reload();
    await onboarding().waitFor({ timeout: 10000 });
  });

  await tally.step('the wizard walks its three steps and Get Started creates the marker folders', async () => {
    await onboarding().locator('[data-action="next"]').click();
    await onboarding().locator('.zq-onboarding-feature').first().waitFor();
    await shot('onboarding-features-en-1280x800');
    await onboarding().locator('[data-action="next"]').click();
    await onboarding().locator('[data-action="start"]').click();
    await onboarding().waitFor({ state: 'detached' });
    await page.waitForFunction(() => true);
    for (let i = 0; i < 50 && !existsSync(onboardingMarker(home)); i++) await new Promise((r) => setTimeout(r, 100));
    assert(existsSync(onboardingMarker(home)), 'no marker folder after Get Started');
  });

  await tally.step('after the wizard was finished a new start opens no dialog', async () => {
    await page.reload();
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    await page.locator('[data-region="volumes"]').waitFor();
    await page.waitForTimeout(1500);
    assert((await page.locator('.zq-modal-overlay').count()) === 0, 'a dialog opened after the wizard was finished');
    await page.context().close();
  });

  for (const size of SIZES) {
    for (const language of size.name === 'phone' ? LANGUAGES : ALL_LANGUAGES) {
      const label = `${size.name} ${size.width}×${size.height} in ${language}`;
      await tally.step(`${label}: nothing runs past its box`, async () => {
        const { problems } = await open(size, language);
        await settled(page);
        await shot(`${language}-${size.width}x${size.height}`);
        const found = await page.evaluate(layoutProblems);
        assert(found.length === 0, found.slice(0, 8).join(' | '));
        assert(problems.length === 0, problems.join(' | '));
        if (size.name === 'phone') return;
        const title = await page.locator('.zq-storage-title').boundingBox();
        const lineHeight = await page.locator('.zq-storage-title').evaluate((el) => parseFloat(getComputedStyle(el).lineHeight) || 16);
        assert(title && title.height < lineHeight * 1.5, `the storage title wraps: ${title?.height} high`);
        await page.locator('.zq-search-ai-toggle').click();
        await page.locator('.zq-search.ai').waitFor();
        await settled(page);
        const squeezed = await page.evaluate(layoutProblems);
        assert(squeezed.length === 0, `AI switch on: ${squeezed.slice(0, 8).join(' | ')}`);
        const hidden = await page.evaluate(currentFolderShown);
        assert(hidden === '', `AI switch on: ${hidden}`);
        await page.locator('.zq-search-ai-toggle').click();
      });

      if (size.name === 'phone') {
        await tally.step(`${label}: the phone layout with bottom navigation, drawer and sheets`, async () => {
          const cls = await page.locator('.zq-app').getAttribute('class');
          assert(cls.includes('zq-mobile') && cls.includes('zq-phone'), `root classes ${cls}`);
          assert((await page.locator('.zq-sidebar').count()) === 0, 'the sidebar shows beside the list');
          const nav = await page.locator('.zq-bottom-nav').boundingBox();
          assert(
            nav && Math.round(nav.y + nav.height) === size.height && Math.round(nav.width) === size.width,
            `bottom navigation at ${JSON.stringify(nav)}`,
          );
          for (const tab of await page.locator('.zq-bottom-tab').all()) {
            const box = await tab.boundingBox();
            assert(box.height >= 44 && box.width >= 52, `tab of ${box.width}×${box.height}`);
          }
          const status = await page.locator('.zq-statusbar').boundingBox();
          assert(status.y + status.height <= nav.y + 1, 'the status bar hides behind the bottom navigation');

          await page.locator('[data-action="drawer"]').click();
          await page.locator('.zq-sidebar-drawer').waitFor();
          await settled(page);
          await shot(`${language}-${size.width}x${size.height}-drawer`);
          await page.locator('.zq-drawer-scrim').click({ position: { x: size.width - 20, y: 200 } });
          await page.locator('.zq-sidebar-drawer').waitFor({ state: 'detached' });

          for (const sheet of ['locations', 'tags', 'more']) {
            await page.locator(`[data-tab="${sheet}"]`).click();
            await page.locator(`[data-sheet="${sheet}"]`).waitFor();
            await settled(page);
            await shot(`${language}-${size.width}x${size.height}-sheet-${sheet}`);
            const found = await page.evaluate(layoutProblems);
            assert(found.length === 0, `${sheet} sheet: ${found.slice(0, 8).join(' | ')}`);
            await page.locator('.zq-sheet-overlay').click({ position: { x: 20, y: 20 } });
            await page.locator(`[data-sheet="${sheet}"]`).waitFor({ state: 'detached' });
          }
        });

        await tally.step(`${label}: widening to 700 gives the desktop layout back without a reload`, async () => {
          await page.setViewportSize({ width: 800, height: size.height });
          await page.locator('.zq-sidebar').waitFor();
          assert((await page.locator('.zq-bottom-nav').count()) === 0, 'the bottom navigation stayed');
        });
      }
      await page?.context().close();
      page = null;
    }
  }

  await tally.step(
    '1000×700 in French: the strategy dialog fits, the tag list shows in a short menu, the collapsed flags fit',
    async () => {
      await open(SIZES[1], 'fr');
      await page.locator('[data-action="ai-hub"]').click();
      await page.locator('[data-action="hub-classify"]').click();
      const strategy = page.locator('[data-dialog="ai-strategy"]');
      await strategy.waitFor({ timeout: 5000 });
      await settled(page);
      await shot('fr-1000x700-strategy');
      const dialogBox = await strategy.boundingBox();
      const past = await page.evaluate(
        ([right]) =>
          [...document.querySelectorAll('[data-dialog="ai-strategy"] *')]
            .filter((el) => el.getBoundingClientRect().right > right + 1)
            .map((el) => `${el.className} "${el.textContent.trim().slice(0, 30)}"`),
        [dialogBox.x + dialogBox.width],
      );
      assert(past.length === 0, `past the strategy dialog: ${past.slice(0, 4).join(' | ')}`);
      await strategy.locator('.zq-modal-close').click();
      await strategy.waitFor({ state: 'detached' });

      await page.locator('.zq-sidebar-toggle').click();
      await page.locator('.zq-lang-collapsed').click();
      await page.locator('.zq-lang-dropdown-collapsed').waitFor();
      await settled(page);
      await shot('fr-1000x700-collapsed-languages');
      const cut = await page.evaluate(() => {
        const side = document.querySelector('.zq-sidebar').getBoundingClientRect();
        return [...document.querySelectorAll('.zq-lang-dropdown-collapsed, .zq-lang-dropdown-collapsed .zq-lang-flag')]
          .map((el) => el.getBoundingClientRect())
          .filter((b) => b.left < side.left || b.right > side.right || b.top < side.top || b.bottom > side.bottom)
          .map((b) => `${Math.round(b.left)}–${Math.round(b.right)}`);
      });
      const flags = await page.locator('.zq-lang-dropdown-collapsed .zq-lang-flag').count();
      assert(flags === 7 && cut.length === 0, `${flags} flags, cut off: ${cut.join(', ')}`);
      await page.locator('.zq-lang-collapsed').click();
      await page.locator('.zq-sidebar-toggle').click();

      // A short window limits the menu's height: the opened tag list keeps every tag in sight.
      await page.setViewportSize({ width: 1000, height: 520 });
      await page.locator(rows).last().click({ button: 'right' });
      await page.locator('.zq-ctx-menu [data-item="tag"]').click();
      const list = page.locator('.zq-ctx-tags');
      await list.waitFor();
      await settled(page);
      await shot('fr-1000x520-context-tags');
      const shown = await list.evaluate((el) => {
        const box = el.getBoundingClientRect();
        const menu = el.closest('.zq-ctx-menu').getBoundingClientRect();
        return {
          height: box.height,
          top: box.top,
          bottom: box.bottom,
          menuTop: menu.top,
          menuBottom: menu.bottom,
          items: el.querySelectorAll('.zq-tag-dot').length,
          fullHeight: el.scrollHeight,
        };
      });
      const tagCount = await page.locator('.zq-nav.tag').count();
      assert(shown.height >= 30, `the tag list is ${shown.height} px high`);
      assert(shown.height <= 520 * 0.3 + 1, `the tag list is ${shown.height} px high, over 30 % of the window`);
      assert(shown.items === tagCount, `${shown.items} tags in the menu, ${tagCount} in the sidebar`);
      assert(
        shown.top >= shown.menuTop - 1 && shown.top < shown.menuBottom - 20,
        `the tag list is out of the menu's sight: ${JSON.stringify(shown)}`,
      );
      await page.keyboard.press('Escape');
      if ((await page.locator('.zq-ctx-menu').count()) > 0) await page.locator('.zq-statusbar').click();
      await page.locator('.zq-ctx-menu').waitFor({ state: 'detached' });

      await page.context().close();
      page = null;
    },
  );

  await tally.step('a 1024×768 touch screen gets the tablet layout: sidebar beside the list, no bottom navigation', async () => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, locale: 'en-US' });
    page = watchPage(await context.newPage());
    await page.goto(relay.url);
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    const coarse = await page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches);
    if (!coarse) throw new Skip('this Chromium does not report a coarse pointer for a touch screen');
    const cls = await page.locator('.zq-app').getAttribute('class');
    assert(cls.includes('zq-mobile') && cls.includes('zq-tablet'), `root classes ${cls}`);
    assert((await page.locator('.zq-sidebar').count()) === 1, 'no sidebar');
    assert((await page.locator('.zq-bottom-nav').count()) === 0, 'a bottom navigation on a tablet');
    await settled(page);
    await shot('en-1024x768-touch');
    const found = await page.evaluate(layoutProblems);
    assert(found.length === 0, found.slice(0, 8).join(' | '));
    const small = await page.evaluate(() =>
      // Controls inside a 44 px box (crumbs, segments, the search field) count by that box.
      [...document.querySelectorAll('.zq-toolbar button, .zq-toolbar label, .zq-breadcrumb, .zq-search, .zq-view-toggle')]
        .filter((el) => !el.parentElement.closest('.zq-view-toggle, .zq-search, .zq-breadcrumb'))
        .filter((el) => el.getBoundingClientRect().height > 0 && el.getBoundingClientRect().height < 44)
        .map((el) => `${el.className || el.tagName} ${Math.round(el.getBoundingClientRect().height)}`),
    );
    assert(small.length === 0, `toolbar targets under 44 px: ${small.join(', ')}`);
    const anywhere = await page.evaluate(smallTouchTargets);
    assert(anywhere.length === 0, `touch targets under 44 px: ${anywhere.slice(0, 10).join(', ')}`);

    // Without hover a touched row keeps its resting look.
    await page.locator('.zq-view-toggle button').first().click();
    const row = page.locator('.zq-list-row').first();
    await row.hover();
    const lit = await row.evaluate((el) => getComputedStyle(el).backgroundColor);
    assert(lit === 'rgba(0, 0, 0, 0)', `a hovered row is lit: ${lit}`);
    await context.close();
    page = null;
  });

  await tally.step('the phone layout in dark appearance: sheet and dialog without overflow', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, colorScheme: 'dark', locale: 'en-US' });
    page = watchPage(await context.newPage());
    await page.goto(relay.url);
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    await page.locator('[data-tab="tags"]').click();
    await page.locator('[data-sheet="tags"]').waitFor();
    await settled(page);
    await shot('en-390x844-dark-sheet-tags');
    let found = await page.evaluate(layoutProblems);
    assert(found.length === 0, found.slice(0, 8).join(' | '));
    await page.locator('[data-sheet="tags"] .zq-btn.primary').click();
    await page.locator('.zq-modal-overlay').first().waitFor();
    await settled(page);
    await shot('en-390x844-dark-new-tag');
    found = await page.evaluate(layoutProblems);
    assert(found.length === 0, found.slice(0, 8).join(' | '));
    await context.close();
    page = null;
  });

  const updateDialog = () => page.locator('[data-dialog="update-available"]');
  for (const size of [SIZES[0], SIZES[2]]) {
    await tally.step(
      `${size.width}×${size.height}: a refused update shows why and can be tried again; a good one installs and restarts`,
      async () => {
        Object.assign(update, {
          version: '9.9.9',
          body: 'Faster search\nSmaller downloads',
          contentLength: 1000,
          chunks: [400, 600],
          refuse: 'signature verification failed: wrong key id',
        });
        const restartsBefore = relay.state.restarts;
        await open(size, 'en');
        await updateDialog().waitFor({ timeout: 15000 });
        await shot(`update-offer-en-${size.width}x${size.height}`);
        const found = await page.evaluate(layoutProblems);
        assert(found.length === 0, found.slice(0, 8).join(' | '));
        assert((await updateDialog().textContent()).includes('Sorvanta 9.9.9 is available'), 'no version in the dialog');

        await updateDialog().locator('[data-action="install"]').click();
        await page.locator('.zq-toast', { hasText: 'Update failed: signature verification failed: wrong key id' }).waitFor();
        await shot(`update-refused-en-${size.width}x${size.height}`);
        assert(relay.state.restarts === restartsBefore, 'restarted after a refused update');
        assert(await updateDialog().locator('[data-action="install"]').isEnabled(), 'the install cannot be tried again');

        update.refuse = null;
        await updateDialog().locator('[data-action="install"]').click();
        await page.waitForFunction(
          async ([url, before]) => (await (await fetch(url + '__relay/state')).json()).restarts > before,
          [relay.url, restartsBefore],
          { timeout: 10000 },
        );
        await page.waitForFunction(
          (sel) => document.querySelector(sel)?.textContent.endsWith('100%'),
          '[data-dialog="update-available"] .zq-progress-text',
          { timeout: 5000 },
        );
        await shot(`update-installed-en-${size.width}x${size.height}`);
        await page.context().close();
        page = null;
      },
    );
  }
});
