import { createPageRuntime, type PageRuntime } from './page/state';
import { createAiIndexRuntime, type AiIndexRuntime } from './slices/aiIndex/state';
import { createDuplicatesRuntime, type DuplicatesRuntime } from './slices/duplicates/state';
import { createFileOpsRuntime, type FileOpsRuntime } from './slices/fileops/state';
import { createFilesRuntime, type FilesRuntime } from './slices/files/state';
import { createNavigationRuntime, type NavigationRuntime } from './slices/navigation/state';
import { createSearchRuntime, type SearchRuntime } from './slices/search/state';
import { createStorageRuntime, type StorageRuntime } from './slices/storage/state';

/** The page root's own part: whether the start-up has run for this store. */
export interface StartupRuntime {
  started: boolean;
}

/**
 * What one page's store carries beside its state: the requests of which the latest
 * wins, timers, subscriptions and marks that no component draws. Made with the store;
 * a slice's `state.ts` exports its part beside its state, joined here as `appState.ts`
 * joins the states.
 */
export type AppRuntime = PageRuntime &
  NavigationRuntime &
  FilesRuntime &
  SearchRuntime &
  StorageRuntime &
  DuplicatesRuntime &
  FileOpsRuntime &
  AiIndexRuntime &
  StartupRuntime;

export function createAppRuntime(): AppRuntime {
  return {
    ...createPageRuntime(),
    ...createNavigationRuntime(),
    ...createFilesRuntime(),
    ...createSearchRuntime(),
    ...createStorageRuntime(),
    ...createDuplicatesRuntime(),
    ...createFileOpsRuntime(),
    ...createAiIndexRuntime(),
    started: false,
  };
}
