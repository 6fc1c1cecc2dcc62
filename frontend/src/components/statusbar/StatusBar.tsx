import { formatSize } from '../../lib/format';
import { useAppState, useT } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { Svg } from '../icons/Svg';

/**
 * Count and total size of the shown entries on the left, the privacy badge in the middle,
 * the selection's size on the right; the two sides share what the badge leaves.
 */
export function StatusBar({ entries }: { entries: FileEntry[] }) {
  const t = useT();
  const selection = useAppState((s) => s.selection);
  const total = entries.reduce((sum, e) => sum + (e.size || 0), 0);
  const selectedSize = entries.filter((e) => selection.has(e.path)).reduce((sum, e) => sum + (e.size || 0), 0);
  return (
    <footer className="zq-statusbar">
      <span data-side="start">
        <span>{t('itemCount', { count: entries.length })}</span>
        <span>{formatSize(total)}</span>
      </span>
      <span className="zq-privacy-badge" title={t('privacyLocal')}>
        <Svg size={12} strokeWidth={2}>
          <path d="M12 3 5 6v5c0 4.4 3 8.3 7 10 4-1.7 7-5.6 7-10V6z" />
          <path d="m9 12 2 2 4-4" />
        </Svg>
        <span className="zq-privacy-badge-text">{t('privacyLocal')}</span>
      </span>
      <span data-side="end">
        {selection.size > 0 && (
          <span>
            {formatSize(selectedSize)} {t('selected')}
          </span>
        )}
      </span>
    </footer>
  );
}
