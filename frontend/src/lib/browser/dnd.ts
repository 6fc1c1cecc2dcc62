/** Drag and drop: the internal payload, which paths a drop may move, and files from outside. */

/** Data type of the internal payload: a JSON array of paths. */
export const DRAG_DATA_TYPE = 'application/x-sorvanta-paths';

/** Data type that marks a drag carrying files. */
export const FILES_TYPE = 'Files';

/**
 * Whether a drag carries files from outside the page. A drag that starts in the page
 * also offers its files to other programs, and a webview may list those as "Files":
 * the internal payload marks it as the page's own.
 */
export function carriesOutsideFiles(types: ReadonlyArray<string> | DOMStringList | null | undefined): boolean {
  if (!types) return false;
  const list = Array.from(types as ArrayLike<string>);
  return list.includes(FILES_TYPE) && !list.includes(DRAG_DATA_TYPE);
}

export function encodeDragPayload(paths: readonly string[]): string {
  return JSON.stringify(paths);
}

/** The `file:` URI of a native path, each piece percent-encoded ("C:\\a" becomes "file:///C:/a"). */
export function fileUri(path: string): string {
  const drive = /^[A-Za-z]:[\\/]/.test(path);
  const pieces = (drive ? path.replace(/\\/g, '/') : path).split('/');
  const encoded = pieces.map((piece, i) => (drive && i === 0 ? piece : encodeURIComponent(piece))).join('/');
  return drive ? `file:///${encoded}` : `file://${encoded}`;
}

/**
 * Everything a drag of `paths` carries, by data type: the internal payload for the
 * page's own drop targets, and the files as a URI list and as plain paths for other programs.
 */
export function dragData(paths: readonly string[]): Record<string, string> {
  return {
    [DRAG_DATA_TYPE]: encodeDragPayload(paths),
    'text/uri-list': paths.map(fileUri).join('\r\n'),
    'text/plain': paths.join('\n'),
  };
}

/**
 * The paths a drop moves: the internal payload, else those of the drag that started in the
 * page (`ownDrag`), else null.
 */
export function internalDropPaths(payload: string | null | undefined, ownDrag: string[] | null): string[] | null {
  return decodeDragPayload(payload) ?? (ownDrag && ownDrag.length > 0 ? ownDrag : null);
}

/** The dragged paths, or null for anything but a non-empty JSON array of strings. */
export function decodeDragPayload(text: string | null | undefined): string[] | null {
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(value) || value.length === 0) return null;
  if (!value.every((p) => typeof p === 'string')) return null;
  return value as string[];
}

/** Trailing "/" and "\" removed; a path of one character stays as it is. */
export function trimTrailingSeparators(path: string): string {
  if (path.length <= 1) return path;
  const trimmed = path.replace(/[\\/]+$/, '');
  return trimmed === '' ? path.slice(0, 1) : trimmed;
}

/** The path less its last piece, trailing separators removed, or the separator when nothing is left. */
export function parentFolder(path: string, separator: string): string {
  const trimmed = trimTrailingSeparators(path);
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  const parent = (cut >= 0 ? trimmed.slice(0, cut) : '').replace(/[\\/]+$/, '');
  return parent === '' ? separator : parent;
}

/**
 * The paths that a drop onto `target` moves: without the target itself, without
 * entries already directly in it, and without folders that contain the target.
 */
export function movablePaths(paths: readonly string[], target: string, separator: string): string[] {
  const dest = trimTrailingSeparators(target);
  return paths.filter((raw) => {
    const p = trimTrailingSeparators(raw);
    if (p === dest) return false;
    if (parentFolder(p, separator) === dest) return false;
    // The root ("/") keeps its separator after trimming; it contains everything.
    const inside = /[\\/]$/.test(p) ? [p] : [p + separator, p + '\\'];
    if (inside.some((prefix) => dest.startsWith(prefix))) return false;
    return true;
  });
}

/** What a drop from outside offers: per file, its native path or null when the webview gives none. */
export interface OutsideDrop {
  files: ArrayLike<File & { path?: unknown }>;
  uriList: string;
}

function fileUriPath(uri: string): string | null {
  if (!uri.startsWith('file://')) return null;
  try {
    const url = new URL(uri);
    if (url.host !== '' && url.host !== 'localhost') return null;
    return decodeURIComponent(url.pathname);
  } catch {
    return null;
  }
}

const lastPiece = (p: string) => p.slice(Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\')) + 1);

/**
 * Native paths of dropped files. A file object that carries its own `path` gives it;
 * otherwise the `file:` URI of the drop's URI list with the same last name, each URI
 * used once. Files with neither come back as null and are skipped by the caller.
 */
export function nativeDropPaths(drop: OutsideDrop): (string | null)[] {
  const uris = drop.uriList
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l !== '' && !l.startsWith('#'))
    .map(fileUriPath)
    .filter((p): p is string => p !== null);
  const used = new Set<number>();
  return Array.from(drop.files).map((file) => {
    if (typeof file.path === 'string' && file.path !== '') return file.path;
    const i = uris.findIndex((u, k) => !used.has(k) && lastPiece(u) === file.name);
    if (i < 0) return null;
    used.add(i);
    return uris[i];
  });
}
