import type { FileEntry, PlatformInfo, QuickAccessEntry, VolumeInfo } from '../types';
import { createAppRuntime, type AppRuntime } from './runtime';
import { createStore, type Store } from './store';

export type ViewKey = 'files' | 'search' | 'duplicates' | 'ai-classify' | 'storage-analysis';
export type ViewMode = 'grid' | 'list' | 'tree';
export type SortField = 'name' | 'size' | 'modified';

export type ModalKey =
  | 'onboarding'
  | 'mobile-intro'
  | 'update-available'
  | 'settings'
  | 'new-folder'
  | 'delete-confirm'
  | 'zip-decrypt'
  | 'enc-zip'
  | 'hash'
  | 'trash'
  | 'preview'
  | 'ai-search-model-download'
  | 'ai-search-index-build'
  | 'index-log'
  | 'ai-strategy'
  | 'classify-move-confirm';

/** The fourteen tag colours, in palette order. */
export const TAG_COLORS = [
  'red',
  'orange',
  'amber',
  'yellow',
  'lime',
  'green',
  'emerald',
  'teal',
  'cyan',
  'sky',
  'blue',
  'indigo',
  'purple',
  'pink',
] as const;

export interface Tag {
  label: string;
  color: string;
}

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

export interface VolumeMenuState {
  x: number;
  y: number;
  mountPoint: string;
  name: string;
  removable: boolean;
}

export interface TagEditMenuState {
  x: number;
  y: number;
  label: string;
  renaming: boolean;
  text: string;
}

export type MobileSheet = 'locations' | 'tags' | 'more';

/** Storage scope: "home", "all" or a volume's mount point. */
export type StorageScope = string;

/** The state that the page's screens share. */
export interface AppState {
  // navigation and listing
  currentPath: string | null;
  entries: FileEntry[];
  listError: string;
  listing: boolean;
  history: string[];
  historyIndex: number;
  homePath: string;
  platform: PlatformInfo | null;
  quickAccess: QuickAccessEntry[];
  activeLocation: string | null;

  // views
  currentView: ViewKey;
  viewMode: ViewMode;
  treeExpanded: Set<string>;
  sortField: SortField;
  sortAscending: boolean;
  columnWidths: ColumnWidths;
  searchText: string;
  /** Results of the searches; null when absent. */
  searchResults: FileEntry[] | null;
  contentSearchResults: unknown[] | null;
  semanticResults: FileEntry[] | null;

  // selection
  selection: Set<string>;
  selectMode: boolean;
  inlineRenamePath: string | null;
  inlineRenameText: string;

  // overlays and dialogs
  modal: ModalKey | null;
  modalInput: string;
  modalTarget: FileEntry | null;
  hashResult: unknown;
  contextMenu: ContextMenuState | null;
  contextTagListOpen: boolean;
  toastMessage: string;
  busyMessage: string;

  // tags
  tags: Tag[];
  tagFiles: Record<string, string[]>;
  tagFilter: string | null;
  tagFilterEntries: FileEntry[] | null;
  newTagOpen: boolean;
  newTagName: string;
  tagEditMenu: TagEditMenuState | null;
  tagDeleteConfirm: string | null;
  clearAllTagsConfirm: boolean;

  // volumes and storage
  volumes: VolumeInfo[];
  volumeMenu: VolumeMenuState | null;
  homeDiskTotal: number;
  homeDiskUsed: number;
  storageScope: StorageScope;

  // clipboard and drag and drop
  clipboard: ClipboardState | null;
  externalDragOver: boolean;
  dropTarget: string | null;

  // layout
  sidebarCollapsed: boolean;
  locationsExpanded: boolean;
  volumesExpanded: boolean;
  tagsExpanded: boolean;
  languagePickerOpen: boolean;
  localeVersion: number;
  isMobile: boolean;
  drawerOpen: boolean;
  mobileSheet: MobileSheet | null;
}

export function initialAppState(): AppState {
  return {
    currentPath: null,
    entries: [],
    listError: '',
    listing: false,
    history: [],
    historyIndex: -1,
    homePath: '',
    platform: null,
    quickAccess: [],
    activeLocation: null,

    currentView: 'files',
    viewMode: 'grid',
    treeExpanded: new Set(),
    sortField: 'name',
    sortAscending: true,
    columnWidths: { name: 0, dir: 200, size: 100, date: 140 },
    searchText: '',
    searchResults: null,
    contentSearchResults: null,
    semanticResults: null,

    selection: new Set(),
    selectMode: false,
    inlineRenamePath: null,
    inlineRenameText: '',

    modal: null,
    modalInput: '',
    modalTarget: null,
    hashResult: null,
    contextMenu: null,
    contextTagListOpen: false,
    toastMessage: '',
    busyMessage: '',

    tags: [],
    tagFiles: {},
    tagFilter: null,
    tagFilterEntries: null,
    newTagOpen: false,
    newTagName: '',
    tagEditMenu: null,
    tagDeleteConfirm: null,
    clearAllTagsConfirm: false,

    volumes: [],
    volumeMenu: null,
    homeDiskTotal: 0,
    homeDiskUsed: 0,
    storageScope: 'home',

    clipboard: null,
    externalDragOver: false,
    dropTarget: null,

    sidebarCollapsed: false,
    locationsExpanded: true,
    volumesExpanded: true,
    tagsExpanded: true,
    languagePickerOpen: false,
    localeVersion: 0,
    isMobile: false,
    drawerOpen: false,
    mobileSheet: null,
  };
}

/** The page's one store, with the runtime made for it. */
export type AppStore = Store<AppState> & { readonly runtime: AppRuntime };

export function createAppStore(patch: Partial<AppState> = {}): AppStore {
  return { ...createStore({ ...initialAppState(), ...patch }), runtime: createAppRuntime() };
}

export const canGoBack = (s: Pick<AppState, 'historyIndex'>): boolean => s.historyIndex > 0;
export const canGoForward = (s: Pick<AppState, 'historyIndex' | 'history'>): boolean =>
  s.historyIndex >= 0 && s.historyIndex < s.history.length - 1;
