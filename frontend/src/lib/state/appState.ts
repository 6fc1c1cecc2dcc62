import { createAppRuntime, type AppRuntime } from './runtime';
import { initialClassifyState, type ClassifyState } from './slices/classify';
import { initialAiIndexState, type AiIndexState } from './slices/aiIndex';
import { initialDialogsState, type DialogsState } from './slices/dialogs';
import { initialDuplicatesState, type DuplicatesState } from './slices/duplicates';
import { initialFileOpsState, type FileOpsState } from './slices/fileops';
import { initialFilesState, type FilesState } from './slices/files';
import { initialLayoutState, type LayoutState } from './slices/layout';
import { initialNavigationState, type NavigationState } from './slices/navigation';
import { initialSearchState, type SearchState } from './slices/search';
import { initialStorageState, type StorageState } from './slices/storage';
import { initialTagsState, type TagsState } from './slices/tags';
import { initialViewsState, type ViewsState } from './slices/views';
import { initialVolumesState, type VolumesState } from './slices/volumes';
import { initialUpdateState, type UpdateState } from './slices/update';
import { initialFirstRunState, type FirstRunState } from './slices/firstRun';
import { createStore, type Store } from './store';

/**
 * The state that the page's screens share: one slice per screen, joined in one
 * store. A screen adds its slice here, to the type and to the initial value.
 */
export type AppState = NavigationState &
  ViewsState &
  FilesState &
  SearchState &
  DuplicatesState &
  ClassifyState &
  StorageState &
  TagsState &
  VolumesState &
  DialogsState &
  FileOpsState &
  LayoutState &
  AiIndexState &
  UpdateState &
  FirstRunState;

export function initialAppState(): AppState {
  return {
    ...initialNavigationState(),
    ...initialViewsState(),
    ...initialFilesState(),
    ...initialSearchState(),
    ...initialDuplicatesState(),
    ...initialClassifyState(),
    ...initialStorageState(),
    ...initialTagsState(),
    ...initialVolumesState(),
    ...initialDialogsState(),
    ...initialFileOpsState(),
    ...initialLayoutState(),
    ...initialAiIndexState(),
    ...initialUpdateState(),
    ...initialFirstRunState(),
  };
}

/** The page's one store, with the runtime made for it. */
export type AppStore = Store<AppState> & { readonly runtime: AppRuntime };

export function createAppStore(patch: Partial<AppState> = {}): AppStore {
  return { ...createStore({ ...initialAppState(), ...patch }), runtime: createAppRuntime() };
}
