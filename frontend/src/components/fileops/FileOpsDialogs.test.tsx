// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type AppState } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { ModalHost } from '../modals/ModalHost';
import { MultiDeleteConfirm } from './DeleteOverlays';

const HOSTILE = '<img src=x onerror="alert(1)">.txt';
const entry: FileEntry = { name: HOSTILE, path: `/d/${HOSTILE}`, is_dir: false, size: 1, modified: 0, kind: 'document' };

function show(state: Partial<AppState>, handlers = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d', ...state });
  const view = render(
    <AppProvider store={store}>
      <ModalHost />
      <MultiDeleteConfirm />
    </AppProvider>,
  );
  return { bridge, store, view };
}

describe('file operation dialogs', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it.each([
    ['abcdefgh', 'weak', true],
    ['abcdefg1', 'mid', false],
    ['AbcDef123456', 'strong', false],
  ])('the export dialog rates %s as %s', (key, level, disabled) => {
    const { view } = show({ modal: 'enc-zip', modalTarget: entry });
    fireEvent.change(screen.getByPlaceholderText(/./, { exact: false }), { target: { value: key } });
    expect(view.container.querySelector('.zq-strength')!.className).toContain(level);
    expect((view.container.querySelector('[data-action="confirm"]') as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('Enter at strength 0 starts nothing', async () => {
    const { bridge } = show({ modal: 'enc-zip', modalTarget: entry }, { export_encrypted_zip: () => [] });
    const field = screen.getByPlaceholderText(/./, { exact: false });
    fireEvent.change(field, { target: { value: 'short' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await settle();
    expect(bridge.commands('export_encrypted_zip')).toHaveLength(0);
  });

  it.each([['delete-confirm' as const], ['zip-decrypt' as const], ['enc-zip' as const]])(
    '%s shows a file name as text, never as markup',
    (modal) => {
      const { view } = show({ modal, modalTarget: entry });
      expect(view.container.querySelector('img')).toBeNull();
      expect(view.container.textContent).toContain(HOSTILE);
    },
  );

  it('the trash lists names as text with a Restore each', () => {
    const trash = [{ name: HOSTILE, original_path: '/d/x', trash_path: '/t/x', deleted_at: 0, size: 10, is_dir: false }];
    const { view } = show({ modal: 'trash', trashEntries: trash });
    expect(view.container.querySelector('img')).toBeNull();
    expect(view.container.querySelectorAll('[data-action="restore"]')).toHaveLength(1);
    expect(view.container.querySelector('[data-action="empty-trash"]')).not.toBeNull();
  });

  it('the empty trash offers no Empty Trash', () => {
    const { view } = show({ modal: 'trash', trashEntries: [] });
    expect(view.container.querySelector('[data-action="empty-trash"]')).toBeNull();
  });

  it('Delete Permanently deletes at once, without a second question', async () => {
    const { bridge, store } = show({ modal: 'delete-confirm', modalTarget: entry }, { delete_item: () => null });
    fireEvent.click(screen.getByText('Delete Permanently', { exact: false }));
    await settle(30);
    expect(bridge.commands('delete_item').map((c) => c.args)).toEqual([{ path: entry.path }]);
    expect(store.get().modal).toBeNull();
  });

  it('the multi-delete backdrop closes it without deleting', () => {
    const { bridge, store, view } = show({ multiDeleteConfirm: { paths: ['/a'], count: 1, space: 2048 } });
    expect(view.container.textContent).toContain('2');
    fireEvent.click(view.container.querySelector('.zq-modal-overlay')!);
    expect(store.get().multiDeleteConfirm).toBeNull();
    expect(bridge.commands('move_to_trash_batch')).toHaveLength(0);
  });
});
