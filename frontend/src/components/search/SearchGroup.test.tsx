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
    ['platform unknown', null, false, true],
    ['linux', 'linux', false, true],
    ['macos', 'macos', false, true],
    ['windows', 'windows', false, true],
    ['android', 'android', false, false],
    ['linux in AI mode', 'linux', true, false],
  ])('the scope segment with %s', (_name, os, aiMode, shown) => {
    const store = createAppStore({ platform: os === null ? null : platform(os), aiMode });
    const { container } = render(
      <AppProvider store={store}>
        <SearchGroup />
      </AppProvider>,
    );
    // In AI mode the segment keeps its place in the toolbar, hidden.
    const labels = [...container.querySelectorAll('.zq-scope-seg:not([aria-hidden]) [data-scope]')].map((b) => b.textContent);
    expect(labels).toEqual(shown ? ['This Mac', 'Current Folder'] : []);
  });
});
