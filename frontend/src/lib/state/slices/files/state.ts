import type { FileEntry } from '../../../types';
import { createBrowserStore, type BrowserStore } from '../../../browser/browserState';
import { latestRequest, type LatestRequest } from '../../../latest';

export type ViewMode = 'grid' | 'list' | 'tree';
export type SortField = 'name' | 'size' | 'modified';

export interface ColumnWidths {
  name: number;
  dir: number;
  size: number;
  date: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface ClipboardState {
  paths: string[];
  op: 'copy' | 'cut';
}

export interface ContextMenuState {
  x: number;
  y: number;
  entry: FileEntry | null;
}

/**
 * The file browser: how the listing is drawn and sorted, the selection, the name
 * edited in place, the application clipboard, drags and the context menu. The
 * rubber band and the preview's data live in the store's runtime.
 */
export interface FilesState {
  viewMode: ViewMode;
  treeExpanded: Set<string>;
  sortField: SortField;
  sortAscending: boolean;
  columnWidths: ColumnWidths;

  selection: Set<string>;
  selectMode: boolean;
  inlineRenamePath: string | null;
  inlineRenameText: string;

  clipboard: ClipboardState | null;
  externalDragOver: boolean;
  dropTarget: string | null;

  contextMenu: ContextMenuState | null;
  contextTagListOpen: boolean;
}

export function initialFilesState(): FilesState {
  return {
    viewMode: 'grid',
    treeExpanded: new Set(),
    sortField: 'name',
    sortAscending: true,
    columnWidths: { name: 0, dir: 200, size: 100, date: 140 },

    selection: new Set(),
    selectMode: false,
    inlineRenamePath: null,
    inlineRenameText: '',

    clipboard: null,
    externalDragOver: false,
    dropTarget: null,

    contextMenu: null,
    contextTagListOpen: false,
  };
}

/** What the file browser keeps per store beside its state. */
export interface FilesRuntime {
  /** The preview's text reads: the latest wins. */
  readonly preview: LatestRequest;
  /** The passing state (rubber band, preview data): its own small store, so a rubber band's moves re-render only what shows it. */
  readonly browser: BrowserStore;
}

export function createFilesRuntime(): FilesRuntime {
  return { preview: latestRequest(), browser: createBrowserStore() };
}
