// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type AppState } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { BatchBar } from '../fileops/BatchBar';
import { ContextMenu } from './ContextMenu';

const entryOf = (name: string, kind: string, is_dir = false): FileEntry => ({
  name,
  path: `/d/${name}`,
  is_dir,
  size: 1,
  modified: 0,
  kind,
});

function show(entry: FileEntry, state: Partial<AppState> = {}) {
  setShell(createFakeBridge({ get_file_icon: () => null }).shell);
  const store = createAppStore({ currentPath: '/d', contextMenu: { x: 10, y: 10, entry }, ...state });
  const view = render(
    <AppProvider store={store}>
      <ContextMenu />
    </AppProvider>,
  );
  const items = [...view.container.querySelectorAll('[data-item]')].map((e) => e.getAttribute('data-item'));
  return { store, view, items };
}

describe('context menu items', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it.each([
    ['a document', entryOf('a.txt', 'document'), ['compress', 'move', 'hash', 'encrypt', 'delete'], ['decompress', 'decrypt']],
    ['a zip archive', entryOf('b.ZIP', 'archive'), ['decompress', 'hash', 'decrypt', 'delete'], ['compress']],
    ['a folder', entryOf('f', 'folder', true), ['compress', 'move', 'encrypt', 'delete'], ['hash', 'decrypt', 'preview']],
  ])('for %s', (_name, entry, present, absent) => {
    const { items } = show(entry);
    for (const name of present) expect(items).toContain(name);
    for (const name of absent) expect(items).not.toContain(name);
    expect(items[items.length - 1]).toBe('delete');
  });

  it('Delete opens the delete confirmation for the entry', () => {
    const entry = entryOf('a.txt', 'document');
    const { store, view } = show(entry);
    fireEvent.click(view.container.querySelector('[data-item="delete"]')!);
    expect(store.get()).toMatchObject({ modal: 'delete-confirm', modalTarget: entry, contextMenu: null });
  });

  it('in the mobile layout it is a sheet over a scrim, headed by the name and ended by Cancel', () => {
    const { store, view, items } = show(entryOf('a.txt', 'document'), { isMobile: true });
    expect(view.container.querySelector('.zq-ctx-sheet-name')!.textContent).toBe('a.txt');
    expect(items[items.length - 1]).toBe('cancel');
    fireEvent.click(view.container.querySelector('.zq-ctx-scrim')!);
    expect(store.get().contextMenu).toBeNull();
  });

  it('opening and closing the tag list survives a scrollIntoView that answers a Promise, as Chromium does', () => {
    const scroll = vi.fn(() => Promise.resolve());
    Object.defineProperty(Element.prototype, 'scrollIntoView', { value: scroll, configurable: true, writable: true });
    try {
      const { store, view } = show(entryOf('a.txt', 'document'), { tags: [{ label: 'Urgent', color: 'red' }] });
      const tagItem = () => view.container.querySelector('[data-item="tag"]')!;
      fireEvent.click(tagItem());
      expect(view.container.querySelector('.zq-ctx-tags')).not.toBeNull();
      expect(() => fireEvent.click(tagItem())).not.toThrow();
      expect(() => store.set({ contextMenu: null, contextTagListOpen: false })).not.toThrow();
      expect(scroll).toHaveBeenCalled();
    } finally {
      delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
    }
  });

  it('tag dots and the batch bar draw each tag in its palette colour', () => {
    const tags = [
      { label: 'Urgent', color: 'red' },
      { label: 'Later', color: 'amber' },
      { label: 'Sky', color: 'sky' },
    ];
    const paints = ['var(--red)', 'var(--amber)', 'var(--sky)'];
    const { view } = show(entryOf('a.txt', 'document'), { tags, contextTagListOpen: true });
    const dots = [...view.container.querySelectorAll<HTMLElement>('.zq-ctx-tags .zq-tag-dot')];
    expect(dots.map((d) => d.style.background)).toEqual(paints);
    const store = createAppStore({ tags, selection: new Set(['/d/a', '/d/b']), batchTagListOpen: true });
    const bar = render(
      <AppProvider store={store}>
        <BatchBar />
      </AppProvider>,
    );
    const buttons = [...bar.container.querySelectorAll<HTMLElement>('.zq-batch-tag-menu button')];
    expect(buttons.map((b) => b.style.color)).toEqual(paints);
  });

  it('a folder menu puts Build AI Index between separators after the Tag item', () => {
    const { view } = show(entryOf('f', 'folder', true));
    const order = [...view.container.querySelectorAll('.zq-ctx-menu > *')]
      .map((e) => (e.classList.contains('zq-ctx-sep') ? 'sep' : e.getAttribute('data-item')))
      .slice(-6);
    expect(order).toEqual(['sep', 'tag', 'sep', 'build-index', 'sep', 'delete']);
  });
});
