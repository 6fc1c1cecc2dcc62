import { TAG_COLORS } from './state';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge } from '../../../../test/fakeBridge';
import { setShell } from '../../../shell';
import type { FileEntry } from '../../../types';
import { createAppStore } from '../../appStore';
import { applyTagFilter, clearAllTags, createTag, defaultTags, deleteTag, mergeStoredTags, refreshTags, renameTag } from './operations';

const NOT_BUILT = (name: string) => () => {
  throw `Command ${name} is not implemented yet`;
};

describe('tag list', () => {
  afterEach(() => setShell(null));

  it('starts with the four default tags', () => {
    expect(defaultTags()).toEqual([
      { label: 'Work', color: 'red' },
      { label: 'Important', color: 'orange' },
      { label: 'Finance', color: 'green' },
      { label: 'Personal', color: 'blue' },
    ]);
  });

  it('appends stored tags that are not listed, keeping listed ones where and as they are', () => {
    const merged = mergeStoredTags(
      [
        { label: 'Work', color: 'red' },
        { label: 'Projects', color: 'pink' },
      ],
      { Work: 'blue', Trips: 'cyan' },
    );
    expect(merged).toEqual([
      { label: 'Work', color: 'red' },
      { label: 'Projects', color: 'pink' },
      { label: 'Trips', color: 'cyan' },
    ]);
  });

  it('refreshes counts and tags from the store', async () => {
    setShell(
      createFakeBridge({
        ai_get_tag_files: () => ({ Work: ['/a', '/b'], Trips: [] }),
        ai_get_tags: () => ({ Work: 'red', Trips: 'cyan' }),
      }).shell,
    );
    const store = createAppStore({ tags: defaultTags() });
    await refreshTags(store);
    expect(store.get().tagFiles).toEqual({ Work: ['/a', '/b'], Trips: [] });
    expect(store.get().tags.map((t) => t.label)).toEqual(['Work', 'Important', 'Finance', 'Personal', 'Trips']);
  });

  it('keeps list and counts when the tag commands fail', async () => {
    setShell(createFakeBridge({ ai_get_tag_files: NOT_BUILT('ai_get_tag_files'), ai_get_tags: NOT_BUILT('ai_get_tags') }).shell);
    const store = createAppStore({ tags: defaultTags(), tagFiles: { Work: ['/a'] } });
    await refreshTags(store);
    expect(store.get().tagFiles).toEqual({ Work: ['/a'] });
    expect(store.get().tags).toHaveLength(4);
  });

  it('filters by a tag, then refreshes the counts (vanished files dropped)', async () => {
    const entry: FileEntry = { name: 'a', path: '/a', is_dir: false, size: 1, modified: 1, kind: 'other' };
    const bridge = createFakeBridge({
      ai_tag_file_entries: () => [entry],
      ai_get_tag_files: () => ({ Work: ['/a'] }),
      ai_get_tags: () => ({ Work: 'red' }),
    });
    setShell(bridge.shell);
    const store = createAppStore({ tags: defaultTags(), tagFiles: { Work: ['/a', '/gone'] } });
    const pending = applyTagFilter(store, 'Work');
    expect(store.get().tagFilter).toBe('Work');
    expect(store.get().tagFilterEntries).toBeNull();
    await pending;
    expect(bridge.commands('ai_tag_file_entries')[0].args).toEqual({ tag: 'Work' });
    expect(store.get().tagFilterEntries).toEqual([entry]);
    expect(store.get().tagFiles.Work).toHaveLength(1);
  });

  it('shows an empty list when the tag listing fails, and clears the filter with none', async () => {
    setShell(createFakeBridge({ ai_tag_file_entries: NOT_BUILT('ai_tag_file_entries') }).shell);
    const store = createAppStore();
    await applyTagFilter(store, 'Work');
    expect(store.get().tagFilterEntries).toEqual([]);
    await applyTagFilter(store, null);
    expect(store.get().tagFilter).toBeNull();
    expect(store.get().tagFilterEntries).toBeNull();
  });

  it('creates a tag with the next palette colour; a blank name creates nothing', () => {
    const store = createAppStore({ tags: defaultTags(), newTagOpen: true });
    expect(createTag(store, '   ')).toBe(false);
    expect(store.get().tags).toHaveLength(4);
    expect(createTag(store, '  Trips ')).toBe(true);
    expect(store.get().tags[4]).toEqual({ label: 'Trips', color: TAG_COLORS[4] });
    expect(store.get().newTagOpen).toBe(false);
    expect(store.get().toastMessage).toBe('Tag created');
  });

  it('renames in the list only when the new name is not blank and differs', () => {
    const store = createAppStore({ tags: defaultTags() });
    expect(renameTag(store, 'Work', ' Work ')).toBe(false);
    expect(renameTag(store, 'Work', '')).toBe(false);
    expect(renameTag(store, 'Work', 'Projects')).toBe(true);
    expect(store.get().tags[0]).toEqual({ label: 'Projects', color: 'red' });
  });

  it('deletes every tag of a label from the list and ends its filter', () => {
    const store = createAppStore({
      tags: [...defaultTags(), { label: 'Work', color: 'pink' }],
      tagFilter: 'Work',
      tagFilterEntries: [],
    });
    deleteTag(store, 'Work');
    expect(store.get().tags.map((t) => t.label)).toEqual(['Important', 'Finance', 'Personal']);
    expect(store.get().tagFilter).toBeNull();
  });

  it('clears all tags, the defaults too, even when the store cannot be cleared', async () => {
    setShell(createFakeBridge({ ai_clear_all_tags: NOT_BUILT('ai_clear_all_tags') }).shell);
    const store = createAppStore({ tags: defaultTags(), tagFiles: { Work: [] }, tagFilter: 'Work', clearAllTagsConfirm: true });
    await clearAllTags(store);
    const s = store.get();
    expect([s.tags, s.tagFiles, s.tagFilter, s.clearAllTagsConfirm]).toEqual([[], {}, null, false]);
    expect(s.toastMessage).toBe('All tags cleared');
  });
});
