import type { FileEntry } from '../types';

export type ShortcutAction = 'paste' | 'copy' | 'cut' | 'rename' | 'open' | 'delete';

export interface KeyInput {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export interface ShortcutContext {
  isMac: boolean;
  /** The files view is shown, no dialog of the modal switch and no context menu is open. */
  active: boolean;
  /** The key goes to a text input, a text area or an editable element. */
  inTextField: boolean;
  /** The key goes to a focused control (button, link, option...), which Enter and Space press. */
  onControl?: boolean;
  selection: ReadonlySet<string>;
  entries: readonly FileEntry[];
}

/** The one selected entry of the listing, or null (none, several, or not in the listing). */
export function singleSelected(selection: ReadonlySet<string>, entries: readonly FileEntry[]): FileEntry | null {
  if (selection.size !== 1) return null;
  const [path] = selection;
  return entries.find((e) => e.path === path) ?? null;
}

/** What a key press does in the file listing, or null when it does nothing there. */
export function shortcutAction(k: KeyInput, ctx: ShortcutContext): ShortcutAction | null {
  if (!ctx.active || ctx.inTextField) return null;
  const cmd = k.metaKey || k.ctrlKey;
  const key = k.key.length === 1 ? k.key.toLowerCase() : k.key;
  if (ctx.onControl && (key === 'Enter' || key === ' ')) return null;

  if (cmd && !k.shiftKey && !k.altKey) {
    if (key === 'v') return 'paste';
    if ((key === 'c' || key === 'x') && ctx.selection.size > 0) return key === 'c' ? 'copy' : 'cut';
  }

  const one = singleSelected(ctx.selection, ctx.entries) !== null;
  if (!one) return null;
  if (ctx.isMac) {
    if (key === 'Enter' && !cmd && !k.altKey) return 'rename';
    if (key === 'o' && k.metaKey && !k.shiftKey && !k.altKey) return 'open';
    if (key === 'Backspace' && k.metaKey && !k.ctrlKey && !k.altKey) return 'delete';
    return null;
  }
  if (key === 'F2') return 'rename';
  if (key === 'Delete') return 'delete';
  if (key === 'Enter' && !cmd && !k.altKey) return 'open';
  return null;
}

/** True for an element that takes typed text. */
export function isTextTarget(target: EventTarget | null): boolean {
  const el = target as (HTMLElement & { isContentEditable?: boolean }) | null;
  if (!el || typeof el.tagName !== 'string') return false;
  const tag = el.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || el.isContentEditable === true;
}

const CONTROL_TAGS = new Set(['button', 'select', 'summary']);
const CONTROL_ROLES = new Set(['button', 'link', 'menuitem', 'option', 'tab', 'checkbox', 'radio', 'switch', 'treeitem']);

/** True for an element that Enter or Space presses itself: a button, a link, or an element with a control's role. */
export function isControlTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  const tag = el.tagName.toLowerCase();
  if (CONTROL_TAGS.has(tag) || (tag === 'a' && el.hasAttribute('href'))) return true;
  return CONTROL_ROLES.has(el.getAttribute('role') ?? '');
}
