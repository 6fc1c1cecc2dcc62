import type { FileEntry } from '../../../types';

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

/** The CSS colour of a tag colour name: its palette variable, never the CSS keyword of the same name. */
export function tagPaint(color: string): string {
  return (TAG_COLORS as readonly string[]).includes(color) ? `var(--${color})` : 'var(--text-3)';
}

export interface Tag {
  label: string;
  color: string;
}

export interface TagEditMenuState {
  x: number;
  y: number;
  label: string;
  renaming: boolean;
}

/** The sidebar's tags: the page's list, the stored counts, the filter, and which menu or dialog is open. */
export interface TagsState {
  tags: Tag[];
  tagFiles: Record<string, string[]>;
  tagFilter: string | null;
  tagFilterEntries: FileEntry[] | null;
  newTagOpen: boolean;
  tagEditMenu: TagEditMenuState | null;
  tagDeleteConfirm: string | null;
  clearAllTagsConfirm: boolean;
}

export function initialTagsState(): TagsState {
  return {
    tags: [],
    tagFiles: {},
    tagFilter: null,
    tagFilterEntries: null,
    newTagOpen: false,
    tagEditMenu: null,
    tagDeleteConfirm: null,
    clearAllTagsConfirm: false,
  };
}
