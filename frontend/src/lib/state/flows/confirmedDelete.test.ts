import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { argsOf, fail, file, setup } from '../../../test/fileOpsScene';
import { setLocale } from '../../i18n';
import { setShell } from '../../shell';
import type { DuplicateGroup } from '../../types';
import type { AppState } from '../appState';
import { confirmMultiDelete, confirmSingleDelete } from './confirmedDelete';

describe('batch delete', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  it.each([
    ['all moved', { moved: 3, failed: [] }, 'Deleted 3 files'],
    ['some failed: one combined line', { moved: 1, failed: ['/b', '/c'] }, 'Deleted 1 file · 2 files failed to delete'],
  ])('%s', async (_name, answer, message) => {
    const { bridge, store } = setup({ move_to_trash_batch: () => answer }, { selection: new Set(['/a', '/b', '/c']) });
    store.set({ multiDeleteConfirm: { paths: ['/a', '/b', '/c'], count: 3, space: 0 } });
    await confirmMultiDelete(store);
    expect(argsOf(bridge, 'move_to_trash_batch')).toEqual([{ paths: ['/a', '/b', '/c'] }]);
    expect(store.get()).toMatchObject({ multiDeleteConfirm: null, toastMessage: message });
    expect(store.get().selection.size).toBe(0);
  });

  it('a failed call lists the folder again and says so', async () => {
    const { bridge, store } = setup({ move_to_trash_batch: fail('x') });
    store.set({ multiDeleteConfirm: { paths: ['/a'], count: 1, space: 0 } });
    await confirmMultiDelete(store);
    expect(bridge.commands('list_directory').length).toBeGreaterThan(0);
    expect(store.get().toastMessage).toBe('Operation failed, please try again');
  });

  it('confirmed from the search results, the search is cleared before anything is trashed', async () => {
    let seen = '';
    const { store } = setup({
      move_to_trash_batch: () => {
        seen = `${store.get().currentView}|${store.get().searchText}|${store.get().searchResults}`;
        return { moved: 1, failed: [] };
      },
    });
    store.set({ currentView: 'search', searchText: 'rep', searchResults: [file('rep.txt')], selection: new Set(['/elsewhere/rep.txt']) });
    store.set({ multiDeleteConfirm: { paths: ['/elsewhere/rep.txt'], count: 1, space: 0 } });
    await confirmMultiDelete(store);
    expect(seen).toBe('files||null');
  });
});

describe('a delete confirmed from the duplicates', () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => setShell(null));

  const copies = (...names: string[]) => names.map((name) => ({ name, path: `/d/${name}`, modified: 0 }));
  const group = (hash: string, ...names: string[]): DuplicateGroup => ({ size: 10, hash, files: copies(...names) });

  /** A store on the duplicates screen whose back end notes what each step saw: the copies still in the groups, and the view. */
  function scene(state: Partial<AppState>, trash?: () => never) {
    const steps: string[] = [];
    const seen = () => {
      const s = store.get();
      return `${s.dupGroups.flatMap((g) => g.files.map((f) => f.name)).join(',') || 'none'} in ${s.currentView}`;
    };
    const { store } = setup(
      {
        move_to_trash: trash ?? (() => void steps.push(`trash: ${seen()}`)),
        move_to_trash_batch: () => (steps.push(`trash: ${seen()}`), { moved: 2, failed: [] }),
        list_directory: () => (steps.push(`list: ${seen()}`), []),
      },
      { currentView: 'duplicates', dupKeep: { h: 0 }, ...state },
    );
    return { steps, store };
  }

  it('trashes one copy, then drops it from its group, then lists the folder again, then says so', async () => {
    const { steps, store } = scene({ dupGroups: [group('h', 'a', 'b', 'c')] });
    store.set({ singleDeleteConfirm: { path: '/d/b', name: 'b', source: 'duplicate' } });
    await confirmSingleDelete(store);
    expect(steps).toEqual(['trash: a,b,c in duplicates', 'list: a,c in duplicates']);
    expect(store.get()).toMatchObject({ singleDeleteConfirm: null, dupKeep: { h: 0 }, toastMessage: 'Deleted: b' });
  });

  it('cleaning all drops the groups and leaves the view before trashing, then lists the folder again', async () => {
    const { steps, store } = scene({ dupGroups: [group('h', 'a', 'b', 'c')] });
    store.set({ multiDeleteConfirm: { paths: ['/d/b', '/d/c'], count: 2, space: 20 } });
    await confirmMultiDelete(store);
    expect(steps).toEqual(['trash: none in files', 'list: none in files']);
    expect(store.get()).toMatchObject({ multiDeleteConfirm: null, toastMessage: 'Deleted 2 files' });
  });

  it('a copy that stays where it was stays in its group and nothing is listed again', async () => {
    const { steps, store } = scene({ dupGroups: [group('h', 'a', 'b')] }, fail('busy'));
    store.set({ singleDeleteConfirm: { path: '/d/b', name: 'b', source: 'duplicate' } });
    await confirmSingleDelete(store);
    expect(steps).toEqual([]);
    expect(store.get().dupGroups[0].files.map((f) => f.name)).toEqual(['a', 'b']);
    expect(store.get().toastMessage).toContain('busy');
  });
});
