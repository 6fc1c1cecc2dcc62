import type { WindowFileDragPayload } from '../../shell';
import type { AppStore } from '../appStore';
import { endDropHover, showDropZone } from '../slices/files/dropHover';
import { copyDroppedFiles } from './browserChanges';

/** Whether a point of the page lies in the main area (where outside files may be dropped). */
export type MainAreaTest = (x: number, y: number) => boolean;

/**
 * A step of a drag of files from another program, as the desktop window reports it: over
 * the main area the drop zone shows, elsewhere and on leaving it goes; a drop on the main
 * area copies the files into the current folder.
 */
export function followWindowFileDrag(store: AppStore, drag: WindowFileDragPayload, inMainArea: MainAreaTest): void {
  const inside = drag.phase !== 'leave' && inMainArea(drag.x, drag.y);
  if (drag.phase !== 'drop') {
    showDropZone(store, inside);
    return;
  }
  endDropHover(store);
  if (inside) void copyDroppedFiles(store, drag.paths);
}
