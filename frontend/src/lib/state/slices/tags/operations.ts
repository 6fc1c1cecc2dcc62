import { callCommand } from '../../../api';
import { t, type TextKey } from '../../../i18n';
import type { FileEntry } from '../../../types';
import type { AppStore } from '../../appStore';
import { TAG_COLORS, type Tag } from './state';
import { showToast } from '../../page/operations';

const DEFAULT_TAGS: [TextKey, string][] = [
  ['tagWork', 'red'],
  ['tagImportant', 'orange'],
  ['tagFinance', 'green'],
  ['tagPersonal', 'blue'],
];

/** The four default tags, labelled in the current language. */
export function defaultTags(): Tag[] {
  return DEFAULT_TAGS.map(([key, color]) => ({ label: t(key), color }));
}

/** Appends the stored tags not yet in the list; listed tags keep their colour and place. */
export function mergeStoredTags(tags: readonly Tag[], stored: Record<string, string>): Tag[] {
  const out = [...tags];
  for (const [label, color] of Object.entries(stored)) {
    if (!out.some((tag) => tag.label === label)) out.push({ label, color: String(color) });
  }
  return out;
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** Reloads the tag counts and merges the stored tags into the list; failures change nothing. */
export async function refreshTags(store: AppStore): Promise<void> {
  try {
    const files = await callCommand('ai_get_tag_files');
    const tagFiles: Record<string, string[]> = {};
    if (isObject(files)) {
      for (const [label, paths] of Object.entries(files)) tagFiles[label] = Array.isArray(paths) ? paths.map(String) : [];
    }
    store.set({ tagFiles });
  } catch {
    // counts stay as they were
  }
  try {
    const stored = await callCommand('ai_get_tags');
    if (isObject(stored)) {
      store.set((s) => ({ tags: mergeStoredTags(s.tags, stored as Record<string, string>) }));
    }
  } catch {
    // list stays as it was
  }
}

/** Ends the tag filter. */
export function clearTagFilter(store: AppStore): void {
  const s = store.get();
  if (s.tagFilter !== null || s.tagFilterEntries !== null) store.set({ tagFilter: null, tagFilterEntries: null });
}

/** Sets or clears the tag filter; with a label its files are loaded (an empty list on failure). */
export async function applyTagFilter(store: AppStore, label: string | null): Promise<void> {
  store.set({ tagFilter: label, tagFilterEntries: null });
  if (label === null) return;
  let entries: FileEntry[] = [];
  try {
    const answer = await callCommand('ai_tag_file_entries', { tag: label });
    if (Array.isArray(answer)) entries = answer;
  } catch {
    entries = [];
  }
  if (store.get().tagFilter !== label) return; // another filter was chosen meanwhile
  store.set({ tagFilterEntries: entries });
  await refreshTags(store);
}

/** Adds a tag to the page's list (nothing is stored); false for a blank name. */
export function createTag(store: AppStore, name: string): boolean {
  const label = name.trim();
  if (label === '') return false;
  store.set((s) => ({
    tags: [...s.tags, { label, color: TAG_COLORS[s.tags.length % TAG_COLORS.length] }],
    newTagOpen: false,
  }));
  showToast(store, t('tagCreated'));
  return true;
}

export function recolorTag(store: AppStore, label: string, color: string): void {
  store.set((s) => ({
    tags: s.tags.map((tag) => (tag.label === label ? { ...tag, color } : tag)),
    tagEditMenu: null,
  }));
}

/** Renames a tag in the list (colour kept); false when the name is blank or unchanged. */
export function renameTag(store: AppStore, label: string, name: string): boolean {
  const next = name.trim();
  store.set({ tagEditMenu: null });
  if (next === '' || next === label) return false;
  store.set((s) => ({ tags: s.tags.map((tag) => (tag.label === label ? { ...tag, label: next } : tag)) }));
  showToast(store, t('tagRenamed'));
  return true;
}

/** Removes every tag with the label from the list; the stored tag stays. */
export function deleteTag(store: AppStore, label: string): void {
  store.set((s) => ({
    tags: s.tags.filter((tag) => tag.label !== label),
    tagDeleteConfirm: null,
    ...(s.tagFilter === label ? { tagFilter: null, tagFilterEntries: null } : {}),
  }));
  showToast(store, t('tagDeleted'));
}

/** Clears the tags store (a failure is ignored), then the list, the counts and the filter. */
export async function clearAllTags(store: AppStore): Promise<void> {
  await callCommand('ai_clear_all_tags').catch(() => {});
  store.set({ tags: [], tagFiles: {}, tagFilter: null, tagFilterEntries: null, clearAllTagsConfirm: false });
  showToast(store, t('allTagsCleared'));
}
