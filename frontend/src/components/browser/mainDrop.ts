import type { DragEvent } from 'react';
import { copyDroppedFiles, endDropHover, moveByDrop, showDropZone } from '../../lib/state';
import { carriesOutsideFiles, DRAG_DATA_TYPE, internalDropPaths, nativeDropPaths } from '../../lib/browser/dnd';
import { dragFromOutside } from './dropTarget';
import type { AppStore } from '../../lib/state';

/**
 * Drops on the main column: files dragged in from outside are copied into the
 * current folder; entries dropped on the background are moved into it.
 */
export function mainDropHandlers(store: AppStore) {
  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    if (dragFromOutside(store, e)) {
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      showDropZone(store, true);
    }
  };
  const onDragLeave = (e: DragEvent) => {
    const to = e.relatedTarget as Node | null;
    if (to && (e.currentTarget as Node).contains(to)) return;
    showDropZone(store, false);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    endDropHover(store);
    const folder = store.get().currentPath;
    if (folder === null || !e.dataTransfer) return;
    const dt = e.dataTransfer;
    const browser = store.runtime.browser;
    const ownDrag = browser.get().draggedPaths;
    browser.set({ draggedPaths: null });
    const internal = carriesOutsideFiles(dt.types) && !ownDrag ? null : internalDropPaths(dt.getData(DRAG_DATA_TYPE), ownDrag);
    if (internal) {
      void moveByDrop(store, internal, folder);
      return;
    }
    if (dt.files.length === 0) return;
    const paths = nativeDropPaths({ files: dt.files, uriList: dt.getData('text/uri-list') });
    void copyDroppedFiles(store, paths);
  };
  return { onDragOver, onDragLeave, onDrop };
}
