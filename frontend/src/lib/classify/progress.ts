import type { ClassifyProgressPayload } from '../shell';

const PHASE_ORDER: Record<ClassifyProgressPayload['phase'], number> = { extract: 0, encode: 1 };

/**
 * The progress to show after `next` arrives. Texts are read on several threads, so
 * their reports may come out of order: a report behind the one shown (an earlier
 * phase, or fewer files of the same phase and total) leaves the shown one.
 */
export function nextProgress(shown: ClassifyProgressPayload | null, next: ClassifyProgressPayload): ClassifyProgressPayload {
  if (shown === null) return next;
  const phaseStep = PHASE_ORDER[next.phase] - PHASE_ORDER[shown.phase];
  if (phaseStep < 0) return shown;
  if (phaseStep === 0 && next.total === shown.total && next.processed < shown.processed) return shown;
  return next;
}
