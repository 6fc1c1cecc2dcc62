import { dateLocale, getUiLanguage } from './language';

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

/** "0 B", "1023 B", "1 KB", "1.5 KB", "999.9 MB"; sizes past the table stay in TB. */
export function formatSize(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !(bytes > 0)) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const rounded = Math.round(value * 10) / 10;
  return `${rounded} ${SIZE_UNITS[unit]}`;
}

export const NO_DATE = '\u2014';

/**
 * Local date and time of whole seconds since the epoch, e.g. "2026/01/31 09:05"
 * (Chinese) or "01/31/2026 09:05 AM" (other languages); "—" for 0 or no value.
 */
export function formatDate(seconds: number | null | undefined, language: string = getUiLanguage()): string {
  if (!seconds || !Number.isFinite(seconds)) return NO_DATE;
  const at = new Date(seconds * 1000);
  const locale = dateLocale(language);
  const date = at.toLocaleDateString(locale, { year: 'numeric', month: '2-digit', day: '2-digit' });
  const time = at.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
  // Some ICU versions put a narrow no-break space before AM/PM.
  return `${date} ${time}`.replace(/[\u202f\u00a0]/g, ' ');
}

/** The path before its last "/" or "\"; the path itself when that is at the start or absent. */
export function parentDir(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut > 0 ? path.slice(0, cut) : path;
}

/** Last component of a path ("" for a path that ends in a separator). */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(cut + 1) : path;
}
