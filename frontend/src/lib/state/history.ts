/** Folder history: the visited paths and the position of the current one (−1 before any). */
export interface NavHistory {
  history: string[];
  historyIndex: number;
}

/** Drops every entry after the current one and appends `path` as the new current entry. */
export function pushHistory(h: NavHistory, path: string): NavHistory {
  const history = [...h.history.slice(0, h.historyIndex + 1), path];
  return { history, historyIndex: history.length - 1 };
}

/** The position one step back or forward, or null at either end. */
export function stepHistory(h: NavHistory, step: -1 | 1): { historyIndex: number; path: string } | null {
  const index = h.historyIndex + step;
  if (h.historyIndex < 0 || index < 0 || index >= h.history.length) return null;
  return { historyIndex: index, path: h.history[index] };
}

/**
 * The parent of `path` for the up button: pieces split by the platform separator,
 * the last one dropped; "/" when nothing remains.
 */
export function upPath(path: string, separator: string): string {
  const pieces = path.split(separator).filter((p) => p !== '');
  pieces.pop();
  let result = pieces.join(separator);
  if (path.startsWith(separator)) result = separator + result;
  if (result === '') result = separator;
  return result === '' ? '/' : result;
}

/** Breadcrumb segments: the pieces of `path` split at "/" and "\". */
export function crumbSegments(path: string): string[] {
  return path.split(/[\\/]/).filter((p) => p !== '');
}

/** The folder that breadcrumb segment `index` stands for. */
export function crumbPath(path: string, index: number, separator: string): string {
  const joined = crumbSegments(path)
    .slice(0, index + 1)
    .join(separator);
  const rooted = path.startsWith('/') || path.startsWith('\\');
  const result = rooted ? separator + joined : joined;
  return result === '' ? separator : result;
}
