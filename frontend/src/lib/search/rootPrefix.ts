/** Path components of an absolute path; empty parts from repeated or trailing slashes are dropped. */
function components(path: string): string[] {
  return path.split('/').filter((part) => part.length > 0);
}

/** Whether `root` is `path` or one of its parent folders, compared whole component by component. */
export function isPathWithin(root: string, path: string): boolean {
  if (!root || !path) return false;
  const rootParts = components(root);
  const pathParts = components(path);
  if (rootParts.length > pathParts.length) return false;
  return rootParts.every((part, i) => part === pathParts[i]);
}
