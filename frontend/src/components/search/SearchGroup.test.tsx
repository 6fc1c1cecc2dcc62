// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../lib/i18n';
import { AppProvider, createAppStore } from '../../lib/state';
import { SearchGroup } from './SearchGroup';

const platform = (os: string) => ({ os, is_mobile: false, home: '/h', separator: '/', quick_access: [] });

describe('search group', () => {
  beforeEach(() => setLocale('en'));
  afterEach(cleanup);

  it.each([
    ['platform unknown', null, false, 'This Computer'],
    ['linux', 'linux', false, 'This Computer'],
    ['macos', 'macos', false, 'This Mac'],
    ['windows', 'windows', false, 'This Computer'],
    ['android', 'android', false, null],
    ['linux in AI mode', 'linux', true, null],
  ])('the scope segment with %s', (_name, os, aiMode, machine) => {
    const store = createAppStore({ platform: os === null ? null : platform(os), aiMode });
    const { container } = render(
      <AppProvider store={store}>
        <SearchGroup />
      </AppProvider>,
    );
    // In AI mode the segment keeps its place in the toolbar, hidden.
    const labels = [...container.querySelectorAll('.zq-scope-seg:not([aria-hidden]) [data-scope]')].map((b) => b.textContent);
    expect(labels).toEqual(machine === null ? [] : [machine, 'Current Folder']);
  });

  it.each([
    ['de', 'linux', 'Dieser Computer'],
    ['fr', 'linux', 'Cet ordinateur'],
    ['ja', 'windows', 'このコンピュータ'],
    ['ko', 'linux', '이 컴퓨터'],
    ['es', 'linux', 'Este equipo'],
    ['zh', 'linux', '本机'],
    ['de', 'macos', 'Dieser Mac'],
    ['fr', 'macos', 'Ce Mac'],
  ] as const)('in %s on %s the machine scope reads "%s"', (locale, os, label) => {
    setLocale(locale);
    const store = createAppStore({ platform: platform(os) });
    const { container } = render(
      <AppProvider store={store}>
        <SearchGroup />
      </AppProvider>,
    );
    expect(container.querySelector('[data-scope="machine"]')!.textContent).toBe(label);
  });
});
