import type { DragEvent, MouseEvent } from 'react';
import { dragData } from '../../lib/browser/dnd';
import { clickOpens, dragPaths } from '../../lib/browser/selection';
import { longPressHandlers } from '../../lib/longPress';
import { openContextMenu, openEntry, selectPath, type AppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { dropTargetHandlers } from './dropTarget';

/** The context menu of an entry shown outside the listing: a right click, and a long press on a phone. */
export function contextMenuHandlers(store: AppStore, entry: FileEntry, isMobile: boolean) {
  return {
    onContextMenu: (e: MouseEvent) => {
      e.preventDefault();
      e.stopPropagation();
      openContextMenu(store, entry, e.clientX, e.clientY);
    },
    ...(isMobile ? longPressHandlers((p) => openContextMenu(store, entry, p.x, p.y)) : {}),
  };
}

/**
 * Pointer handlers of one entry (list row, grid item, tree entry node). Desktop: a click
 * selects and opens a folder, a double-click opens a file, a right click opens the
 * context menu, entries drag and folders take drops. Mobile: a tap opens (or toggles in
 * select mode) and a long press opens the context menu. The entry being renamed ignores all.
 */
export function entryHandlers(store: AppStore, entry: FileEntry, opts: { isMobile: boolean; renaming: boolean }) {
  if (opts.renaming) return {};
  if (opts.isMobile) {
    return {
      onClick: () => {
        if (store.get().selectMode) {
          selectPath(store, entry.path, { shiftKey: false, metaKey: true, ctrlKey: false });
        } else void openEntry(store, entry);
      },
      ...longPressHandlers((p) => openContextMenu(store, entry, p.x, p.y)),
    };
  }
  return {
    onClick: (e: MouseEvent) => {
      selectPath(store, entry.path, e);
      if (clickOpens(entry.is_dir, e)) void openEntry(store, entry);
    },
    onDoubleClick: () => {
      if (!entry.is_dir) void openEntry(store, entry);
    },
    onContextMenu: (e: MouseEvent) => {
      e.preventDefault();
      e.stopPropagation();
      openContextMenu(store, entry, e.clientX, e.clientY);
    },
    draggable: true,
    onDragStart: (e: DragEvent) => {
      const paths = dragPaths(store.get().selection, entry.path);
      for (const [type, data] of Object.entries(dragData(paths))) e.dataTransfer.setData(type, data);
      // Other programs may copy the files; the page's own targets move them.
      e.dataTransfer.effectAllowed = 'copyMove';
      store.runtime.browser.set({ draggedPaths: paths });
    },
    onDragEnd: () => store.runtime.browser.set({ draggedPaths: null }),
    ...(entry.is_dir ? dropTargetHandlers(store, entry.path) : {}),
  };
}
