import { formatDate } from '../../lib/format';
import { useAppState } from '../../lib/state';

/** A modification date that redraws itself when the language changes, even inside memoised rows. */
export function DateText({ seconds, className }: { seconds: number; className?: string }) {
  useAppState((s) => s.localeVersion);
  return <span className={className}>{formatDate(seconds)}</span>;
}
