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
} from './harness.mjs';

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

/**
 * What runs past its box in the page: the page itself wider than the window, and
 * texts cut off by a box that hides its overflow without an ellipsis, or running
 * past the window's right edge outside any sideways-scrolling area.
 */
function layoutProblems() {
  const problems = [];
  const vw = window.innerWidth;
  if (document.documentElement.scrollWidth > vw + 1) problems.push(`page ${document.documentElement.scrollWidth} wide in ${vw}`);
  const describe = (el) => `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 40)}"`;
  const scrollsSideways = (el) => {
    for (let a = el.parentElement; a; a = a.parentElement) {
      const o = getComputedStyle(a).overflowX;
      if (o === 'auto' || o === 'scroll') return true;
    }
    return false;
  };
  for (const el of document.querySelectorAll('.zq-app *')) {
    const ownText = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!ownText) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none') continue;
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    // Text kept for screen readers only (a 1-pixel box clipped to nothing) is meant to be clipped.
    if (style.clip === 'rect(0px, 0px, 0px, 0px)' && box.width <= 1) continue;
    const hides = style.overflowX === 'hidden' || style.overflowX === 'clip';
    if (hides && style.textOverflow !== 'ellipsis' && el.scrollWidth > el.clientWidth + 1) problems.push(`clipped ${describe(el)}`);
    if (box.right > vw + 1 && !scrollsSideways(el)) problems.push(`past the edge ${describe(el)} at ${Math.round(box.right)}`);
  }
  return problems;
}

/** Waits until every animation that ends has ended (sheets slide, dialogs fade in). */
async function settled() {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})),
    ),
  );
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
    const opened = await openPage(browser, { locale: language === 'zh' ? 'zh-CN' : 'en-US' });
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
    for (const language of LANGUAGES) {
      const label = `${size.name} ${size.width}×${size.height} in ${language}`;
      await tally.step(`${label}: nothing runs past its box`, async () => {
        const { problems } = await open(size, language);
        await settled();
        await shot(`${language}-${size.width}x${size.height}`);
        const found = await page.evaluate(layoutProblems);
        assert(found.length === 0, found.slice(0, 8).join(' | '));
        assert(problems.length === 0, problems.join(' | '));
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
          await settled();
          await shot(`${language}-${size.width}x${size.height}-drawer`);
          await page.locator('.zq-drawer-scrim').click({ position: { x: size.width - 20, y: 200 } });
          await page.locator('.zq-sidebar-drawer').waitFor({ state: 'detached' });

          for (const sheet of ['locations', 'tags', 'more']) {
            await page.locator(`[data-tab="${sheet}"]`).click();
            await page.locator(`[data-sheet="${sheet}"]`).waitFor();
            await settled();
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

  await tally.step('a 1024×768 touch screen gets the tablet layout: sidebar beside the list, no bottom navigation', async () => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, locale: 'en-US' });
    page = await context.newPage();
    await page.goto(relay.url);
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    const coarse = await page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches);
    if (!coarse) throw new Skip('this Chromium does not report a coarse pointer for a touch screen');
    const cls = await page.locator('.zq-app').getAttribute('class');
    assert(cls.includes('zq-mobile') && cls.includes('zq-tablet'), `root classes ${cls}`);
    assert((await page.locator('.zq-sidebar').count()) === 1, 'no sidebar');
    assert((await page.locator('.zq-bottom-nav').count()) === 0, 'a bottom navigation on a tablet');
    await settled();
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
    page = await context.newPage();
    await page.goto(relay.url);
    await page.locator(rows).first().waitFor({ timeout: 15000 });
    await page.locator('[data-tab="tags"]').click();
    await page.locator('[data-sheet="tags"]').waitFor();
    await settled();
    await shot('en-390x844-dark-sheet-tags');
    let found = await page.evaluate(layoutProblems);
    assert(found.length === 0, found.slice(0, 8).join(' | '));
    await page.locator('[data-sheet="tags"] .zq-btn.primary').click();
    await page.locator('.zq-modal-overlay').first().waitFor();
    await settled();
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
