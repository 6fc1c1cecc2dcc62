import type { ViewKey } from '../../lib/state';
import { FilesScreen } from '../browser';
import { ClassifyScreen } from '../classify';
import { DuplicatesScreen } from '../duplicates/DuplicatesScreen';
import { SearchScreen } from '../search/SearchScreen';
import { StorageScreen } from '../storage/StorageScreen';
import type { Screen } from './screen';

/**
 * The screens of the main column by view. A screen plugs in here; a view without
 * one shows an empty content region.
 */
export const SCREENS: Record<ViewKey, Screen | null> = {
  files: FilesScreen,
  search: SearchScreen,
  duplicates: DuplicatesScreen,
  'ai-classify': ClassifyScreen,
  'storage-analysis': StorageScreen,
};
