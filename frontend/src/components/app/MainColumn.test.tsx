// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type ViewKey } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { createFakeBridge } from '../../test/fakeBridge';
import { MainColumn } from './MainColumn';
import { SCREENS } from './screens';

const file: FileEntry = { name: 'a.txt', path: '/h/a.txt', is_dir: false, size: 1, modified: 1, kind: 'text' };

function mount() {
  setShell(createFakeBridge({ get_file_icon: () => Promise.reject('none') }).shell);
  const store = createAppStore({ currentPath: '/h', entries: [file], viewMode: 'list', clipboard: { paths: ['/x'], op: 'copy' } });
  const view = render(
    <AppProvider store={store}>
      <MainColumn />
    </AppProvider>,
  );
  const content = () => view.container.querySelector('[data-region="content"]')!;
  const paste = () => view.container.querySelector('.zq-paste-fab');
  return { store, content, paste };
}

afterEach(() => {
  cleanup();
  setShell(null);
});

describe('main column', () => {
  it('has a place for every view, and the file browser fills the files view', () => {
    expect(Object.keys(SCREENS).sort()).toEqual(['ai-classify', 'duplicates', 'files', 'search', 'storage-analysis']);
    expect(SCREENS.files).not.toBeNull();
  });

  it('shows the screen of the current view, with its floating button, and only that one', () => {
    const { store, content, paste } = mount();
    expect(content().textContent).toContain('a.txt');
    expect(paste()).not.toBeNull();
    const others: ViewKey[] = ['search', 'duplicates', 'ai-classify', 'storage-analysis'];
    for (const view of others) {
      act(() => store.set({ currentView: view }));
      if (SCREENS[view] === null) expect(content().textContent).toBe('');
      else expect(content().textContent).not.toContain('a.txt');
      expect(paste()).toBeNull();
    }
    act(() => store.set({ currentView: 'files' }));
    expect(content().textContent).toContain('a.txt');
  });

  it('keeps the listing out while a folder is listed or failed', () => {
    const { store, content } = mount();
    act(() => store.set({ listing: true }));
    expect(content().textContent).toBe('');
    act(() => store.set({ listing: false, listError: 'IO error: denied' }));
    expect(content().textContent).toBe('');
  });
});
