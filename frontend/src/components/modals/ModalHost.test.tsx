// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type ModalKey } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { createFakeBridge } from '../../test/fakeBridge';
import { ModalHost } from './ModalHost';

/** Every key of the modal switch once: the compiler refuses a missing or an unknown one. */
const KEYS: { [K in ModalKey]: true } = {
  onboarding: true,
  'mobile-intro': true,
  'update-available': true,
  settings: true,
  'new-folder': true,
  'delete-confirm': true,
  'zip-decrypt': true,
  'enc-zip': true,
  hash: true,
  trash: true,
  preview: true,
  'ai-search-model-download': true,
  'ai-search-index-build': true,
  'index-log': true,
  'ai-strategy': true,
  'classify-move-confirm': true,
};

const file: FileEntry = { name: 'a.txt', path: '/d/a.txt', is_dir: false, size: 1, modified: 0, kind: 'text' };

describe('the modal switch', () => {
  beforeEach(() => {
    setLocale('en');
    setShell(createFakeBridge({}).shell);
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    cleanup();
    setShell(null);
    vi.restoreAllMocks();
  });

  // Only the host is imported here: no screen's module has run to register anything.
  it.each(Object.keys(KEYS) as ModalKey[])('opens its dialog for "%s" with nothing else imported', (key) => {
    const store = createAppStore({ currentPath: '/d' });
    const page = render(
      <AppProvider store={store}>
        <ModalHost />
      </AppProvider>,
    ).container;
    expect(page.querySelector('.zq-modal-overlay')).toBeNull();
    act(() => store.set({ modal: key, modalTarget: file }));
    expect(page.querySelector('.zq-modal-overlay')).not.toBeNull();
    expect(page.querySelector('[data-failed]')).toBeNull();
  });
});
