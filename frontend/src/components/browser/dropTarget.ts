import type { DragEvent } from 'react';
import { endDropHover, markDropTarget, moveByDrop, unmarkDropTarget } from '../../lib/state';
import { carriesOutsideFiles, DRAG_DATA_TYPE, internalDropPaths } from '../../lib/browser/dnd';
import type { AppStore } from '../../lib/state';

export interface DropTargetHandlers {
  onDragOver(e: DragEvent): void;
  onDragLeave(e: DragEvent): void;
  onDrop(e: DragEvent): void;
}

/**
 * Makes an element a drop target for entries dragged inside the page onto `folder`
 * (folder rows, crumbs, sidebar places). Drags of outside files pass through to the
 * main area, which copies them.
 */
/** Whether a drag brings files from outside: none of the page's own drags does. */
export function dragFromOutside(store: AppStore, e: DragEvent): boolean {
  return carriesOutsideFiles(e.dataTransfer?.types) && store.runtime.browser.get().draggedPaths === null;
}

export function dropTargetHandlers(store: AppStore, folder: string): DropTargetHandlers {
  const fromOutside = (e: DragEvent) => dragFromOutside(store, e);
  return {
    onDragOver(e) {
      if (fromOutside(e)) return;
      e.preventDefault();
      e.stopPropagation();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
      markDropTarget(store, folder);
    },
    onDragLeave(e) {
      const to = e.relatedTarget as Node | null;
      if (to && (e.currentTarget as Node).contains(to)) return;
      unmarkDropTarget(store, folder);
    },
    onDrop(e) {
      if (fromOutside(e)) return;
      e.preventDefault();
      e.stopPropagation();
      endDropHover(store);
      const browser = store.runtime.browser;
      const paths = internalDropPaths(e.dataTransfer?.getData(DRAG_DATA_TYPE), browser.get().draggedPaths);
      browser.set({ draggedPaths: null });
      if (paths) void moveByDrop(store, paths, folder);
    },
  };
}
