import { describe, expect, it } from 'vitest';
import { initialAppState } from './appState';
import { createAppStore } from './appStore';
import { initialDialogsState } from './slices/dialogs/state';
import { initialFileOpsState } from './slices/fileops/state';
import { initialFilesState } from './slices/files/state';
import { initialLayoutState } from './slices/layout/state';
import { initialNavigationState } from './slices/navigation/state';
import { initialSearchState } from './slices/search/state';
import { initialDuplicatesState } from './slices/duplicates/state';
import { initialClassifyState } from './slices/classify/state';
import { initialStorageState } from './slices/storage/state';
import { initialTagsState } from './slices/tags/state';
import { initialViewsState } from './slices/views/state';
import { initialVolumesState } from './slices/volumes/state';
import { initialAiIndexState } from './slices/aiIndex/state';
import { initialUpdateState } from './slices/update/state';
import { initialFirstRunState } from './slices/firstRun/state';

const SLICES = {
  navigation: initialNavigationState,
  views: initialViewsState,
  files: initialFilesState,
  search: initialSearchState,
  duplicates: initialDuplicatesState,
  classify: initialClassifyState,
  storage: initialStorageState,
  tags: initialTagsState,
  volumes: initialVolumesState,
  dialogs: initialDialogsState,
  fileops: initialFileOpsState,
  layout: initialLayoutState,
  aiIndex: initialAiIndexState,
  update: initialUpdateState,
  firstRun: initialFirstRunState,
};

describe('state by screen', () => {
  it('no two slices share a key, and the store holds every slice whole', () => {
    const owner = new Map<string, string>();
    for (const [name, initial] of Object.entries(SLICES)) {
      for (const key of Object.keys(initial())) {
        expect(owner.get(key), `${key} of ${name}`).toBeUndefined();
        owner.set(key, name);
      }
    }
    expect(Object.keys(initialAppState()).sort()).toEqual([...owner.keys()].sort());
  });

  it('gives each store its own sets and runtime', () => {
    const a = createAppStore();
    const b = createAppStore();
    a.get().selection.add('/x');
    a.runtime.listing.take();
    expect(b.get().selection.size).toBe(0);
    expect(b.runtime.listing.last).toBe(0);
    expect(a.runtime.browser).not.toBe(b.runtime.browser);
  });
});
