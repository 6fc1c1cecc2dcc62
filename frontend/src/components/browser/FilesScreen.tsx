import { useAppState } from '../../lib/state';
import type { Screen, ScreenProps } from '../app/screen';
import { FilesView } from './FilesView';
import { PasteButton } from './PasteButton';
import { pressOnContentArea } from './useMarquee';

/** The listing, once a folder is listed without error. */
function FilesContent({ entries }: ScreenProps) {
  const listing = useAppState((s) => s.listing);
  const listError = useAppState((s) => s.listError);
  if (listing || listError !== '') return null;
  return <FilesView entries={entries} />;
}

/** The file browser as a screen of the main column. */
export const FilesScreen: Screen = { Content: FilesContent, Floating: PasteButton, onContentPress: pressOnContentArea };
