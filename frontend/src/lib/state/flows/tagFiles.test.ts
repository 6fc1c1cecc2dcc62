import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { argsOf, fail, file, setup } from '../../../test/fileOpsScene';
import { setLocale } from '../../i18n';
import { setShell } from '../../shell';
import { tagEntry, tagSelection } from './tagFiles';

describe('files given a tag', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  const tagged = (paths: string[]) => ({ Work: paths });

  it("tags an entry from its menu, then reads the counts and, under a tag filter, the filter's files again", async () => {
    const entry = file('a.txt');
    const { bridge, store } = setup(
      {
        ai_add_tag: () => null,
        ai_get_tag_files: () => tagged([entry.path]),
        ai_get_tags: () => ({}),
        ai_tag_file_entries: () => [entry],
      },
      { contextMenu: { x: 0, y: 0, entry }, tagFilter: 'Work', tagFilterEntries: [] },
    );
    await tagEntry(store, entry, 'Work');
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      'ai_add_tag',
      'ai_get_tag_files',
      'ai_get_tags',
      'ai_tag_file_entries',
      'ai_get_tag_files',
      'ai_get_tags',
    ]);
    expect(store.get()).toMatchObject({
      contextMenu: null,
      tagFiles: tagged([entry.path]),
      tagFilterEntries: [entry],
      toastMessage: 'Tagged "Work"',
    });
  });

  it('a tag that cannot be added says why and reads nothing again', async () => {
    const entry = file('a.txt');
    const { bridge, store } = setup({ ai_add_tag: fail('store busy') }, { contextMenu: { x: 0, y: 0, entry } });
    await tagEntry(store, entry, 'Work');
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['ai_add_tag']);
    expect(store.get().contextMenu).toBeNull();
    expect(store.get().toastMessage).toContain('store busy');
  });

  it('tags the selection one path after another, counts those that failed, then reads the counts again', async () => {
    const { bridge, store } = setup(
      {
        ai_add_tag: ({ path }) => (path === '/b' ? fail('locked')() : null),
        ai_get_tag_files: () => tagged(['/a']),
        ai_get_tags: () => ({}),
      },
      { selection: new Set(['/a', '/b']), batchTagListOpen: true },
    );
    await tagSelection(store, 'Work');
    expect(argsOf(bridge, 'ai_add_tag')).toEqual([
      { path: '/a', tag: 'Work' },
      { path: '/b', tag: 'Work' },
    ]);
    expect(bridge.calls.map((c) => c.cmd).slice(-2)).toEqual(['ai_get_tag_files', 'ai_get_tags']);
    expect(store.get()).toMatchObject({ batchTagListOpen: false, tagFiles: tagged(['/a']), toastMessage: 'Tagged "Work" (1/2)' });
  });
});
