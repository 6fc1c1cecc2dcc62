import { describe, expect, it } from 'vitest';
import { initialAppState } from './appState';
import { createAppStore } from './appStore';
import { createAppRuntime } from './runtime';
import { createPageRuntime, initialPageState } from './page/state';
import { createFileOpsRuntime, initialFileOpsState } from './slices/fileops/state';
import { createFilesRuntime, initialFilesState } from './slices/files/state';
import { initialLayoutState } from './slices/layout/state';
import { createNavigationRuntime, initialNavigationState } from './slices/navigation/state';
import { createSearchRuntime, initialSearchState } from './slices/search/state';
import { createDuplicatesRuntime, initialDuplicatesState } from './slices/duplicates/state';
import { initialClassifyState } from './slices/classify/state';
import { createStorageRuntime, initialStorageState } from './slices/storage/state';
import { initialTagsState } from './slices/tags/state';
import { initialVolumesState } from './slices/volumes/state';
import { createAiIndexRuntime, initialAiIndexState } from './slices/aiIndex/state';
import { initialUpdateState } from './slices/update/state';
import { initialFirstRunState } from './slices/firstRun/state';

/** The slices, and the page's own part that is no slice. */
const SLICES = {
  page: initialPageState,
  navigation: initialNavigationState,
  files: initialFilesState,
  search: initialSearchState,
  duplicates: initialDuplicatesState,
  classify: initialClassifyState,
  storage: initialStorageState,
  tags: initialTagsState,
  volumes: initialVolumesState,
  fileops: initialFileOpsState,
  layout: initialLayoutState,
  aiIndex: initialAiIndexState,
  update: initialUpdateState,
  firstRun: initialFirstRunState,
};

/** The slices that keep a part of the store's runtime, with the part's maker. */
const RUNTIME_PARTS = {
  navigation: createNavigationRuntime,
  files: createFilesRuntime,
  search: createSearchRuntime,
  storage: createStorageRuntime,
  duplicates: createDuplicatesRuntime,
  fileops: createFileOpsRuntime,
  aiIndex: createAiIndexRuntime,
  page: createPageRuntime,
};

/** Each key of the parts with the part that has it; a key that two parts share fails. */
function ownersOf(parts: Record<string, () => object>): Map<string, string> {
  const owner = new Map<string, string>();
  for (const [name, make] of Object.entries(parts)) {
    for (const key of Object.keys(make())) {
      expect(owner.get(key), `${key} of ${name}`).toBeUndefined();
      owner.set(key, name);
    }
  }
  return owner;
}

describe('state by screen', () => {
  it('no two slices share a key, and the store holds every slice whole', () => {
    const owner = ownersOf(SLICES);
    expect(Object.keys(initialAppState()).sort()).toEqual([...owner.keys()].sort());
  });

  it("no two slices share a runtime key, and the runtime holds every slice's part whole beside the start-up mark", () => {
    const owner = ownersOf(RUNTIME_PARTS);
    expect(Object.keys(createAppRuntime()).sort()).toEqual([...owner.keys(), 'started'].sort());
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
