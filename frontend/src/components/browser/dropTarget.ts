import type { DragEvent } from 'react';
import { carriesOutsideFiles, decodeDragPayload, DRAG_DATA_TYPE } from '../../lib/browser/dnd';
import { moveByDrop } from '../../lib/browser/operations';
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
export function dropTargetHandlers(store: AppStore, folder: string): DropTargetHandlers {
  return {
    onDragOver(e) {
      if (carriesOutsideFiles(e.dataTransfer?.types)) return;
      e.preventDefault();
      e.stopPropagation();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
      if (store.get().dropTarget !== folder) store.set({ dropTarget: folder });
    },
    onDragLeave(e) {
      const to = e.relatedTarget as Node | null;
      if (to && (e.currentTarget as Node).contains(to)) return;
      if (store.get().dropTarget === folder) store.set({ dropTarget: null });
    },
    onDrop(e) {
      if (carriesOutsideFiles(e.dataTransfer?.types)) return;
      e.preventDefault();
      e.stopPropagation();
      store.set({ dropTarget: null, externalDragOver: false });
      const paths = decodeDragPayload(e.dataTransfer?.getData(DRAG_DATA_TYPE));
      if (paths) void moveByDrop(store, paths, folder);
    },
  };
}
