import type { FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { closePreview } from '../slices/files/operations';
import { openEntry } from './goToFolder';

/** "Open with the system application": the file opens there (a failure is ignored) and the preview closes. */
export function openPreviewedInSystem(store: AppStore, entry: FileEntry): void {
  void openEntry(store, entry);
  closePreview(store);
}
