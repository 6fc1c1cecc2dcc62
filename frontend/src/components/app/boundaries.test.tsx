// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { createAppStore, type AppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { createFakeBridge } from '../../test/fakeBridge';
import { App } from './App';
import { DIALOGS } from './dialogs';
import { SCREENS } from './screens';

const file: FileEntry = { name: 'a.txt', path: '/h/a.txt', is_dir: false, size: 1, modified: 1, kind: 'text' };

function Broken(): never {
  throw new Error('n is not a function');
}

/** The whole page over a back end that lists one file and fails what else start-up asks. */
function mount(store: AppStore) {
  setShell(createFakeBridge({ list_directory: () => [file], get_file_icon: () => null }).shell);
  return render(<App store={store} />).container;
}

const saved = { files: SCREENS.files, hash: DIALOGS.hash };

describe('a part that throws', () => {
  beforeEach(() => {
    setLocale('en', null);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    cleanup();
    setShell(null);
    SCREENS.files = saved.files;
    DIALOGS.hash = saved.hash;
    vi.restoreAllMocks();
  });

  it('a screen shows what failed; the sidebar, toolbar and status bar stay, and another view works', () => {
    SCREENS.files = { Content: Broken };
    const store = createAppStore({ currentPath: '/h', entries: [file] });
    const page = mount(store);
    const failed = page.querySelector('[data-failed="files"]')!;
    expect(failed.textContent).toContain('This part of the window stopped working');
    expect(failed.textContent).toContain('n is not a function');
    expect(page.querySelector('.zq-sidebar')).not.toBeNull();
    expect(page.querySelector('.zq-toolbar')).not.toBeNull();
    expect(page.querySelector('.zq-statusbar')!.textContent).toContain('1 item');
    act(() => store.set({ currentView: 'duplicates' }));
    expect(page.querySelector('[data-failed]')).toBeNull();
  });

  it('a dialog shows what failed over the page; its Close shuts it and the page goes on', () => {
    DIALOGS.hash = Broken;
    const store = createAppStore({ currentPath: '/h', entries: [file], viewMode: 'list' });
    const page = mount(store);
    act(() => store.set({ modal: 'hash' }));
    const failed = page.querySelector('[data-failed="hash"]')!;
    expect(failed.textContent).toContain('n is not a function');
    expect(page.querySelector('[data-region="content"]')!.textContent).toContain('a.txt');
    fireEvent.click(failed.querySelector('button')!);
    expect(store.get().modal).toBeNull();
    expect(page.querySelector('[data-failed]')).toBeNull();
  });
});
