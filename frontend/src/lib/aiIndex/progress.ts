import { t } from '../i18n';
import type { IndexProgressPayload } from '../shell';

/** The bar's percent: processed of total, rounded; 0 while the total is unknown. */
export function progressPercent(p: Pick<IndexProgressPayload, 'processed' | 'total'>): number {
  return p.total > 0 ? Math.round((p.processed / p.total) * 100) : 0;
}

/** "~12s" under a minute, "~3 min" above; nothing under one second. */
export function etaText(secs: number): string {
  if (!(secs >= 1)) return '';
  if (secs < 60) return t('etaSeconds', { n: Math.ceil(secs) });
  return t('etaMinutes', { n: Math.ceil(secs / 60) });
}

/** The label of a build phase; the walk and the text phase both read "Creating index…". */
export function phaseLabel(phase: string): string {
  if (phase === 'metadata') return t('aiSearchIndexMeta');
  if (phase === 'native') return t('indexPhaseNative');
  return t('aiSearchIndexing');
}

/** The progress line: label, counts, percent and the remaining time when known. */
export function progressText(p: IndexProgressPayload): string {
  const label = phaseLabel(p.phase);
  if (p.total <= 0) return `${label}… ${p.processed}`;
  const eta = etaText(p.estimated_remaining_secs);
  const line = `${label} ${p.processed}/${p.total} (${progressPercent(p)}%)`;
  return eta === '' ? line : `${line}  ⏱ ${eta}`;
}

/** The end-of-build event: the text phase with everything processed. */
export function isBuildComplete(p: IndexProgressPayload): boolean {
  return p.phase === 'fulltext' && p.total > 0 && p.processed >= p.total;
}

export type BuildOutcome = { ok: false; errors: number } | { ok: true; files: number; chunks: number };

/** What the end-of-build event reports: a failed build is one item processed with errors. */
export function buildOutcome(p: IndexProgressPayload): BuildOutcome {
  if (p.total === 1 && p.errors > 0) return { ok: false, errors: p.errors };
  return { ok: true, files: p.file_count, chunks: p.chunk_count };
}

/** The message line for a finished build. */
export function outcomeToast(outcome: BuildOutcome): string {
  if (!outcome.ok) return t('indexBuildFailed', { error: t('indexBuildErrors', { n: outcome.errors }) });
  return t('indexBuilt', { result: t('indexResultSummary', { count: outcome.files, chunks: outcome.chunks }) });
}
