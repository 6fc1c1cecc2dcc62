/** Pure rules of the file operations: passphrase strength, archive and folder names, messages. */

export type Strength = 0 | 1 | 2;

/** 0 weak (refused by the back end too), 1 medium, 2 strong. */
export function passwordStrength(text: string): Strength {
  const classes = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/].filter((re) => re.test(text)).length;
  const length = [...text].length;
  if (length < 8 || classes < 2) return 0;
  if (length < 12 && classes < 3) return 1;
  return 2;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "archive-YYYY-MM-DDTHH-MM-SS.zip" for the moment given, in UTC. */
export function archiveName(now: Date): string {
  const date = `${now.getUTCFullYear()}-${two(now.getUTCMonth() + 1)}-${two(now.getUTCDate())}`;
  const time = `${two(now.getUTCHours())}-${two(now.getUTCMinutes())}-${two(now.getUTCSeconds())}`;
  return `archive-${date}T${time}.zip`;
}

/** The folder an archive is extracted into: its name less a final ".zip" in any letter case. */
export function extractFolderName(name: string): string {
  return name.replace(/\.zip$/i, '');
}

export function isZipPath(path: string): boolean {
  return /\.zip$/i.test(path);
}

/** The last piece of a path, split at "/" and "\". */
export function lastPiece(path: string): string {
  const pieces = path.split(/[\\/]/);
  return pieces[pieces.length - 1] ?? '';
}

/** Which fixed code an error text carries, if any. */
export function zipErrorCode(error: string): 'wrong_password' | 'pass_too_short' | 'pass_too_weak' | null {
  for (const code of ['wrong_password', 'pass_too_short', 'pass_too_weak'] as const) {
    if (error.includes(code)) return code;
  }
  return null;
}

/** One message for a batch of items: what was done, and the failures joined to it when there are any. */
export function outcomeMessage(done: string, failed: string | null): string {
  return failed === null ? done : `${done} · ${failed}`;
}
