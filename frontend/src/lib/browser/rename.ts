/** The name to send for an in-place rename, or null when the edit ends without a call. */
export function renameRequest(text: string, currentName: string | undefined): string | null {
  // A name kept as it was (spaces at its ends included) is no rename.
  if (text === currentName) return null;
  const name = text.trim();
  if (name === '') return null;
  if (currentName !== undefined && name === currentName) return null;
  return name;
}
