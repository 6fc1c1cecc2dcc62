import type { t as translate } from '../i18n';
import type { EventMap } from '../shell';

/**
 * The busy line's figures: "Scanned 64 files · 300 to compare" once the candidates are
 * known; while the walk runs they are not, and the part after the last " · " reads
 * "Analyzing…" instead ("Scanned 1500 files · Analyzing…").
 */
export function dupProgressLine(progress: EventMap['duplicates-progress'], t: typeof translate): string {
  if (progress.candidates_total !== null) {
    return t('dupScanProgress', { scanned: progress.scanned, candidates: progress.candidates_total });
  }
  const line = t('dupScanProgress', { scanned: progress.scanned, candidates: '' });
  const cut = line.lastIndexOf(' · ');
  return cut >= 0 ? `${line.slice(0, cut)} · ${t('analyzing')}` : t('analyzing');
}
