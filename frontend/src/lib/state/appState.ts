import { initialPageState, type PageState } from './page/state';
import { initialAiIndexState, type AiIndexState } from './slices/aiIndex/state';
import { initialClassifyState, type ClassifyState } from './slices/classify/state';
import { initialDuplicatesState, type DuplicatesState } from './slices/duplicates/state';
import { initialFileOpsState, type FileOpsState } from './slices/fileops/state';
import { initialFilesState, type FilesState } from './slices/files/state';
import { initialFirstRunState, type FirstRunState } from './slices/firstRun/state';
import { initialLayoutState, type LayoutState } from './slices/layout/state';
import { initialNavigationState, type NavigationState } from './slices/navigation/state';
import { initialSearchState, type SearchState } from './slices/search/state';
import { initialStorageState, type StorageState } from './slices/storage/state';
import { initialTagsState, type TagsState } from './slices/tags/state';
import { initialUpdateState, type UpdateState } from './slices/update/state';
import { initialVolumesState, type VolumesState } from './slices/volumes/state';

/**
 * The state that the page's screens share: the page's own part and one slice per
 * screen, joined in one store. A slice's `state.ts` adds its part here, to the type
 * and to the initial value.
 */
export type AppState = PageState &
  NavigationState &
  FilesState &
  SearchState &
  DuplicatesState &
  ClassifyState &
  StorageState &
  TagsState &
  VolumesState &
  FileOpsState &
  LayoutState &
  AiIndexState &
  UpdateState &
  FirstRunState;

export function initialAppState(): AppState {
  return {
    ...initialPageState(),
    ...initialNavigationState(),
    ...initialFilesState(),
    ...initialSearchState(),
    ...initialDuplicatesState(),
    ...initialClassifyState(),
    ...initialStorageState(),
    ...initialTagsState(),
    ...initialVolumesState(),
    ...initialFileOpsState(),
    ...initialLayoutState(),
    ...initialAiIndexState(),
    ...initialUpdateState(),
    ...initialFirstRunState(),
  };
}
