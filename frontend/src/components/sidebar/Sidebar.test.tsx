// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle, type Handler } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, defaultTags, refreshTags, type AppState, type AppStore } from '../../lib/state';
import type { VolumeInfo } from '../../lib/types';
import { ClearAllTagsConfirm, NewTagDialog, Sidebar, TagDeleteConfirm, TagEditMenu, VolumeMenu } from './index';
import { scopeMenuPlacement } from './scopeMenu';

const GiB = 1024 ** 3;
const ROOT: VolumeInfo = {
  name: 'File System',
  label: '',
  mount_point: '/',
  total: 100 * GiB,
  used: 25 * GiB,
  available: 75 * GiB,
  is_removable: false,
  volume_type: 'fixed',
};
const STICK: VolumeInfo = {
  ...ROOT,
  name: 'STICK',
  mount_point: '/media/u/STICK',
  total: 8 * GiB,
  used: 2 * GiB,
  available: 6 * GiB,
  is_removable: true,
  volume_type: 'removable',
};

const notBuilt =
  (name: string): Handler =>
  () => {
    throw `Command ${name} is not implemented yet`;
  };

function setup(state: Partial<AppState> = {}, handlers: Record<string, Handler> = {}) {
  const bridge = createFakeBridge({
    list_directory: () => [],
    list_volumes: () => [ROOT],
    eject_volume: () => null,
    ai_get_tag_files: () => ({}),
    ai_get_tags: () => ({}),
    ai_tag_file_entries: () => [],
    ai_clear_all_tags: () => null,
    get_file_icon: notBuilt('get_file_icon'),
    ...handlers,
  });
  setShell(bridge.shell);
  const store: AppStore = createAppStore({
    homePath: '/home/u',
    quickAccess: [
      { label: 'Home', icon_type: 'home', path: '/home/u' },
      { label: 'Desktop', icon_type: 'desktop', path: '/home/u/Desktop' },
      { label: 'Cloud Drive', icon_type: 'cloud', path: '/home/u/Cloud' },
    ],
    tags: defaultTags(),
    volumes: [ROOT, STICK],
    homeDiskTotal: 256 * GiB,
    homeDiskUsed: 160 * GiB,
    ...state,
  });
  const view = render(
    <AppProvider store={store}>
      <Sidebar />
      <NewTagDialog />
      <TagDeleteConfirm />
      <ClearAllTagsConfirm />
      <TagEditMenu />
      <VolumeMenu />
    </AppProvider>,
  );
  return { bridge, store, view };
}

const flush = () => act(() => settle(20));

describe('Sidebar', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
    setLocale('en', null);
  });

  describe('locations', () => {
    it('lists the quick-access places translated, unknown labels as they are, then Recently Deleted', () => {
      const { view } = setup();
      const labels = [...view.container.querySelectorAll('[data-region="locations"] .zq-nav-label')].map((n) => n.textContent);
      expect(labels).toEqual(['Home', 'Desktop', 'Cloud Drive', 'Recently Deleted']);
    });

    it('lists a chosen place, highlights it and keeps the view', async () => {
      const { bridge, store } = setup({ currentView: 'duplicates', drawerOpen: true });
      fireEvent.click(screen.getByText('Desktop'));
      await flush();
      expect(bridge.commands('list_directory')[0].args).toEqual({ path: '/home/u/Desktop' });
      expect(store.get().activeLocation).toBe('/home/u/Desktop');
      expect(store.get().drawerOpen).toBe(false);
      expect(store.get().currentView).toBe('duplicates');
      expect(screen.getByText('Desktop').closest('.zq-nav')!.classList.contains('active')).toBe(true);
    });

    it('opens the trash from Recently Deleted with its listing', async () => {
      const entry = { name: 'a.txt', original_path: '/home/u/a.txt', trash_path: '/t/a.txt', deleted_at: 0, size: 1, is_dir: false };
      const { store } = setup({}, { list_trash: () => [entry] });
      fireEvent.click(screen.getByText('Recently Deleted'));
      await settle();
      expect(store.get()).toMatchObject({ modal: 'trash', trashEntries: [entry] });
    });

    it('folds a section by its title', () => {
      const { store } = setup();
      fireEvent.click(screen.getByText('Locations'));
      expect(store.get().locationsExpanded).toBe(false);
      expect(screen.queryByText('Desktop')).toBeNull();
    });
  });

  describe('volumes', () => {
    it('shows each volume with its usage and sizes, and lists it on a click', async () => {
      const { bridge, view } = setup();
      const entries = view.container.querySelectorAll('.zq-volume');
      expect(entries).toHaveLength(2);
      const stick = entries[1] as HTMLElement;
      expect(stick.getAttribute('title')).toBe('STICK (Removable Disk)');
      expect(within(stick).getByText('6 GB free of 8 GB')).toBeTruthy();
      expect((stick.querySelector('.zq-volume-bar-fill') as HTMLElement).style.width).toBe('25%');
      expect(stick.querySelector('.zq-volume-icon')!.textContent).toBe('🔌'); // the icon fetch failed
      fireEvent.click(stick);
      await flush();
      expect(bridge.commands('list_directory')[0].args).toEqual({ path: '/media/u/STICK' });
    });

    it('is absent while there are no volumes', () => {
      const { view } = setup({ volumes: [] });
      expect(view.container.querySelector('[data-region="volumes"]')).toBeNull();
    });

    it('offers Eject for a removable volume only', () => {
      const { view } = setup();
      const [root, stick] = view.container.querySelectorAll('.zq-volume');
      fireEvent.contextMenu(root);
      expect(screen.getByRole('menu').textContent).toBe('File System');
      fireEvent.contextMenu(stick);
      expect(screen.getByRole('menuitem').textContent).toBe('⏏️ Eject');
    });

    it('ejects, reports it and refreshes the list', async () => {
      const { bridge, store, view } = setup();
      fireEvent.contextMenu(view.container.querySelectorAll('.zq-volume')[1]);
      fireEvent.click(screen.getByRole('menuitem'));
      await flush();
      expect(bridge.commands('eject_volume')[0].args).toEqual({ mountPoint: '/media/u/STICK' });
      expect(store.get().toastMessage).toBe('Ejected');
      expect(store.get().volumes).toEqual([ROOT]);
      expect(screen.queryByRole('menu')).toBeNull();
    });

    it('reports a failed eject with the back end’s text', async () => {
      const { store, view } = setup({}, { eject_volume: notBuilt('eject_volume') });
      fireEvent.contextMenu(view.container.querySelectorAll('.zq-volume')[1]);
      fireEvent.click(screen.getByRole('menuitem'));
      await flush();
      expect(store.get().toastMessage).toBe('Eject failed: Command eject_volume is not implemented yet');
    });
  });

  describe('tags', () => {
    it('shows tags with their colour and the counts the store knows', () => {
      const { view } = setup({ tagFiles: { Work: ['/a', '/b'], Finance: [] } });
      const rows = [...view.container.querySelectorAll('[data-tag]')];
      expect(rows.map((r) => r.className)).toEqual(['zq-nav tag red', 'zq-nav tag orange', 'zq-nav tag green', 'zq-nav tag blue']);
      expect(rows.map((r) => r.querySelector('.zq-tag-count')?.textContent ?? null)).toEqual(['2', null, '0', null]);
    });

    it('toggles the filter with a click and offers to clear it', async () => {
      const { bridge, store } = setup();
      fireEvent.click(screen.getByText('Work'));
      await flush();
      expect(store.get().tagFilter).toBe('Work');
      expect(bridge.commands('ai_tag_file_entries')[0].args).toEqual({ tag: 'Work' });
      expect(screen.getByText('Work').closest('.zq-nav')!.classList.contains('active')).toBe(true);
      fireEvent.click(screen.getByText('✕ Clear Filter'));
      await flush();
      expect(store.get().tagFilter).toBeNull();
      fireEvent.click(screen.getByText('Work'));
      await flush();
      fireEvent.click(screen.getByText('Work'));
      await flush();
      expect(store.get().tagFilter).toBeNull();
    });

    it('filters to an empty list when the tag commands are not there, without breaking', async () => {
      const { store } = setup(
        {},
        {
          ai_tag_file_entries: notBuilt('ai_tag_file_entries'),
          ai_get_tag_files: notBuilt('ai_get_tag_files'),
          ai_get_tags: notBuilt('ai_get_tags'),
        },
      );
      fireEvent.click(screen.getByText('Important'));
      await flush();
      expect(store.get().tagFilterEntries).toEqual([]);
      expect(screen.getAllByText(/Important/).length).toBeGreaterThan(0);
    });

    it('creates a tag from the dialog; a blank name does nothing', () => {
      const { store } = setup();
      fireEvent.click(screen.getByText('+ New Tag'));
      const input = screen.getByLabelText('Tag name');
      fireEvent.change(input, { target: { value: '   ' } });
      fireEvent.keyDown(input, { key: 'Enter' });
      fireEvent.click(screen.getByText('Confirm'));
      expect(store.get().tags).toHaveLength(4);
      fireEvent.change(input, { target: { value: 'Trips' } });
      fireEvent.keyDown(input, { key: 'Enter' });
      expect(store.get().tags[4]).toEqual({ label: 'Trips', color: 'lime' });
      expect(screen.queryByLabelText('Tag name')).toBeNull();
      expect(store.get().toastMessage).toBe('Tag created');
    });

    it('keeps the typed name in the dialog: a cancelled name is gone when it opens again', () => {
      const { store } = setup();
      fireEvent.click(screen.getByText('+ New Tag'));
      fireEvent.change(screen.getByLabelText('Tag name'), { target: { value: 'Draft' } });
      fireEvent.click(screen.getByText('Cancel'));
      expect(store.get().newTagOpen).toBe(false);
      fireEvent.click(screen.getByText('+ New Tag'));
      expect((screen.getByLabelText('Tag name') as HTMLInputElement).value).toBe('');
    });

    it('recolours, renames and deletes through the tag menu', () => {
      const { store } = setup();
      fireEvent.contextMenu(screen.getByText('Work'));
      fireEvent.click(screen.getByLabelText('teal'));
      expect(store.get().tags[0]).toEqual({ label: 'Work', color: 'teal' });

      fireEvent.contextMenu(screen.getByText('Work'));
      fireEvent.click(screen.getByText('✏️ Rename Tag'));
      const field = screen.getByLabelText('Rename Tag');
      fireEvent.change(field, { target: { value: ' Projects ' } });
      fireEvent.keyDown(field, { key: 'Enter' });
      expect(store.get().tags[0]).toEqual({ label: 'Projects', color: 'teal' });

      fireEvent.contextMenu(screen.getByText('Projects'));
      fireEvent.click(screen.getByText('🗑️ Delete Tag'));
      expect(screen.getByText('Are you sure you want to delete the tag "Projects"?')).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Delete Tag' }));
      expect(store.get().tags.map((t) => t.label)).toEqual(['Important', 'Finance', 'Personal']);
    });

    it('clears all tags after confirmation', async () => {
      const { bridge, store } = setup();
      fireEvent.click(screen.getByText('🗑️ Clear All Tags'));
      expect(screen.getByText(/Remove all tags and their file associations/)).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Clear All Tags' }));
      await flush();
      expect(bridge.commands('ai_clear_all_tags')).toHaveLength(1);
      expect(store.get().tags).toEqual([]);
      expect(screen.queryByText('🗑️ Clear All Tags')).toBeNull();
    });

    it('shows tag names from the store as text, never as markup', async () => {
      const hostile = '<img src=x onerror="window.__pwned=1">';
      const { store, view } = setup({}, { ai_get_tags: () => ({ [hostile]: 'red' }) });
      await act(() => refreshTags(store));
      expect(screen.getByText(hostile)).toBeTruthy();
      expect(view.container.querySelector('img[src="x"]')).toBeNull();
    });
  });

  describe('storage widget', () => {
    it('shows the home disk figures while the home volume is unknown', () => {
      const { view } = setup({ volumes: [] });
      expect(view.container.querySelector('.zq-storage-text')!.textContent).toBe('160 GB used of 256 GB');
      expect((view.container.querySelector('.zq-bar-fill') as HTMLElement).style.width).toBe('63%');
    });

    it('offers the scopes and switches the figures', () => {
      const { store, view } = setup({ volumes: [ROOT, { ...ROOT, name: 'Data', mount_point: '/data' }, STICK] });
      fireEvent.click(screen.getByTitle('Scope'));
      const options = screen.getAllByRole('option').map((o) => o.textContent);
      expect(options).toEqual([
        'Home folder✓',
        'File System (File System) · 75 GB',
        'Data (Data) · 75 GB',
        'All local drives',
        'STICK (STICK) · Removable drive',
      ]);
      fireEvent.click(screen.getByText('All local drives'));
      expect(store.get().storageScope).toBe('all');
      expect(screen.queryByRole('listbox')).toBeNull();
      expect(view.container.querySelector('.zq-storage-text')!.textContent).toBe('50 GB used of 200 GB');
    });

    it.each([
      ['en', '6 GB free of 8 GB', '160 GB used of 256 GB'],
      ['zh', '可用 6 GB，共 8 GB', '已用 160 GB，共 256 GB'],
      ['ja', '空き 6 GB / 全体 8 GB', '使用済み 160 GB / 全体 256 GB'],
      ['ko', '8 GB 중 6 GB 사용 가능', '256 GB 중 160 GB 사용됨'],
      ['de', '6 GB frei von 8 GB', '160 GB belegt von 256 GB'],
      ['fr', '6 GB libres sur 8 GB', '160 GB utilisés sur 256 GB'],
      ['es', '6 GB libres de 8 GB', '160 GB usados de 256 GB'],
    ] as const)('in %s says which disk figure is free and which is used', (locale, free, used) => {
      setLocale(locale, null);
      const withVolumes = setup().view.container;
      expect([...withVolumes.querySelectorAll('.zq-volume-text')].map((e) => e.textContent)).toContain(free);
      cleanup();
      const home = setup({ volumes: [] }).view.container;
      expect(home.querySelector('.zq-storage-text')!.textContent).toBe(used);
    });

    it('opens the scope menu upwards near the bottom of the window', () => {
      const page = { width: 1280, height: 800 };
      expect(scopeMenuPlacement({ left: 20, top: 700, bottom: 720, width: 120 }, 4, page)).toEqual({
        left: 20,
        width: 240,
        bottom: 104,
      });
      expect(scopeMenuPlacement({ left: 1200, top: 100, bottom: 120, width: 120 }, 4, page)).toEqual({
        left: 1032,
        width: 240,
        top: 124,
      });
    });
  });

  describe('keyboard', () => {
    it('places, volumes, tags and section titles are buttons', () => {
      const { view } = setup();
      for (const name of ['Home', 'Desktop', 'Recently Deleted', 'Work', '+ New Tag', 'Locations', 'Disks & Storage', 'Tags']) {
        expect(screen.getByRole('button', { name }).tagName).toBe('BUTTON');
      }
      expect(view.container.querySelectorAll('button.zq-volume')).toHaveLength(2);
    });

    it('language options and the storage figures answer Enter and Space', () => {
      const { store, view } = setup({ currentPath: '/home/u', drawerOpen: true });
      fireEvent.keyDown(view.container.querySelector('.zq-storage [role="button"]')!, { key: 'Enter' });
      expect(store.get().drawerOpen).toBe(false);
      fireEvent.click(screen.getByText('Language'));
      const deutsch = screen.getByText('Deutsch').closest('[role="option"]') as HTMLElement;
      expect(deutsch.tabIndex).toBe(0);
      fireEvent.keyDown(deutsch, { key: ' ' });
      expect(store.get().localeVersion).toBe(1);
      expect(screen.getByText('Orte')).toBeTruthy();
    });
  });

  describe('language and collapse', () => {
    it('switches every text to the chosen language at once', async () => {
      const { store } = setup();
      fireEvent.click(screen.getByText('Language'));
      const items = screen.getAllByRole('option').map((o) => o.textContent);
      expect(items[0]).toBe('🇨🇳简体中文');
      expect(items[1]).toBe('🇺🇸English✓');
      fireEvent.click(screen.getByText('Deutsch'));
      expect(store.get().languagePickerOpen).toBe(false);
      expect(store.get().localeVersion).toBe(1);
      expect(screen.getByText('Orte')).toBeTruthy();
      expect(screen.getByText('Schreibtisch')).toBeTruthy();
      expect(screen.getByText('Zuletzt gelöscht')).toBeTruthy();
      expect(screen.getByText('Sprache')).toBeTruthy();
    });

    it('collapsed, hides the tags, the storage widget and the texts of volumes', () => {
      const { store, view } = setup();
      fireEvent.click(screen.getByLabelText('Sidebar', { selector: 'button' }));
      expect(store.get().sidebarCollapsed).toBe(true);
      expect(view.container.querySelector('[data-region="tags"]')).toBeNull();
      expect(view.container.querySelector('.zq-storage')).toBeNull();
      expect(view.container.querySelector('.zq-volume-info')).toBeNull();
      expect(view.container.querySelector('.zq-brand-name')).toBeNull();
      expect(screen.getByTitle('Language').textContent).toBe('🌐');
      expect(screen.getByText('›')).toBeTruthy();
    });
  });
});
