import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const DIR = __dirname;
const read = (file: string) => readFileSync(path.join(DIR, file), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
/** The sheets in the order the page loads them, so that a later rule wins as in the page. */
const order = [...read('index.css').matchAll(/@import '\.\/([\w-]+\.css)'/g)].map((m) => m[1]);
const sheets = order.map((file) => ({ file, text: read(file) }));
const all = sheets.map((s) => s.text).join('\n');

const KEYFRAMES = [
  'zq-pulse',
  'zq-fab-in',
  'zq-ai-dot-ping',
  'zq-hub-card-in',
  'zq-expand-in',
  'zq-ctx-in',
  'zq-overlay-in',
  'zq-modal-in',
  'zq-toast-in',
  'zq-spin',
  'zq-ring-spin',
  'zq-mascot-fade-in',
  'zq-mascot-particle',
  'zq-mascot-bounce',
  'zq-mascot-antenna-glow',
  'zq-mascot-look',
  'zq-mascot-blink',
  'zq-mascot-smile',
  'zq-mascot-arm-l',
  'zq-mascot-arm-r',
  'zq-mascot-pulse',
  'zq-mascot-dot',
  'zq-sheet-in',
  'zq-drawer-in',
];

/** The declarations of the last rule whose selector list is exactly `selector`. */
function rule(selector: string): string {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const found = [...all.matchAll(new RegExp(`(?:^|[}\\n])\\s*${escaped}\\s*\\{([^}]*)\\}`, 'g'))];
  expect(found.length, selector).toBeGreaterThan(0);
  return found[found.length - 1][1];
}

describe('stylesheet', () => {
  it('loads every sheet of the folder', () => {
    expect([...order].sort()).toEqual(
      readdirSync(DIR)
        .filter((f) => f.endsWith('.css') && f !== 'index.css')
        .sort(),
    );
  });

  it('defines each of its keyframe animations once', () => {
    const defined = [...all.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]);
    expect([...defined].sort()).toEqual([...KEYFRAMES].sort());
  });

  it('runs only defined animations, and every animation is run somewhere', () => {
    const used = new Set([...all.matchAll(/animation(?:-name)?\s*:\s*([\w-]+)/g)].map((m) => m[1]));
    for (const name of used) expect(KEYFRAMES, name).toContain(name);
    for (const name of KEYFRAMES) expect(used.has(name), name).toBe(true);
  });

  it.each([
    ['red', '#dc2626'],
    ['orange', '#ea580c'],
    ['amber', '#d97706'],
    ['yellow', '#ca8a04'],
    ['lime', '#65a30d'],
    ['green', '#16a34a'],
    ['emerald', '#059669'],
    ['teal', '#0d9488'],
    ['cyan', '#0891b2'],
    ['sky', '#0284c7'],
    ['blue', '#2563eb'],
    ['indigo', '#4f46e5'],
    ['purple', '#9333ea'],
    ['pink', '#db2777'],
  ])('gives the %s tag chip one darker shade for text and a 10 %% background', (colour, shade) => {
    const body = rule(`.zq-file-tag.${colour}`);
    expect(body).toContain(`color: ${shade}`);
    expect(body).toContain(`color-mix(in srgb, ${shade} 10%, transparent)`);
  });

  it('staggers the first five classification groups and lets the rest come together', () => {
    const delays = ['2', '3', '4', '5'].map((n) => rule(`.zq-classify-group:nth-child(${n})`));
    expect(delays).toEqual([
      ' animation-delay: 0.03s; ',
      ' animation-delay: 0.06s; ',
      ' animation-delay: 0.09s; ',
      ' animation-delay: 0.12s; ',
    ]);
    expect(rule('.zq-classify-group:nth-child(n + 6)')).toContain('animation-delay: 0.15s');
  });

  it('keeps the toast out of the pointer’s way and the disabled run button in place', () => {
    expect(rule('.zq-toast')).toContain('pointer-events: none');
    const disabled = rule('.zq-ai-hub-run:disabled');
    expect(disabled).toContain('opacity: 0.55');
    expect(disabled).toContain('cursor: not-allowed');
    expect(disabled).not.toMatch(/display|width|height|visibility/);
  });

  it.each([
    ['.zq-index-log', ['font-size: 11px', 'max-height: 400px', 'white-space: pre-wrap', 'overflow-wrap: anywhere']],
    // only the body of a result panel scrolls, under a header that keeps its height
    ['.zq-result-head', ['flex: none']],
    [
      '.zq-result-body',
      ['flex: 1', 'min-height: 0', 'overflow-x: hidden', 'overflow-y: auto', 'overscroll-behavior: contain', 'padding: 12px 16px'],
    ],
    ['.zq-list-header,\n.zq-list-row', ['user-select: none']],
    // the collapsed sidebar's language list stays inside its column
    ['.zq-lang-dropdown-collapsed', ['left: 0', 'right: 0']],
  ])('%s', (selector, declarations) => {
    const body = rule(selector);
    for (const d of declarations) expect(body).toContain(d);
  });

  it('shows the category rename and delete buttons on devices without hover', () => {
    const noHover = all.slice(all.indexOf('@media (hover: none)'));
    expect(noHover).toMatch(/\.zq-classify-head-btn\s*\{\s*opacity: 1;/);
  });

  it('applies the touch layout only under the mobile root class', () => {
    const touch = sheets.find((s) => s.file === 'touch.css')!.text;
    const phoneAndTablet = touch.slice(touch.indexOf('.zq-mobile {'));
    const selectors = [...phoneAndTablet.matchAll(/(?:^|\})\s*([^{}@]+)\{/g)].flatMap((m) => m[1].split(',').map((x) => x.trim()));
    const free = selectors.filter((sel) => sel !== '' && !/zq-(mobile|phone|tablet)\b/.test(sel) && !/^(from|to|\d+%)/.test(sel));
    // Sheet and navigation parts exist only in the touch layout's markup.
    for (const sel of free) expect(sel, sel).toMatch(/zq-(sheet|mobile-sheet|more-row|bottom-|sidebar-drawer|drawer-scrim)/);
  });
});
