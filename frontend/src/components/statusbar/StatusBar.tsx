import { formatSize } from '../../lib/format';
import { SKELETON_TEXTS as T } from '../app/placeholderTexts';
import { Svg } from '../icons/Svg';

export interface StatusBarProps {
  count: number;
  totalSize: number;
}

/** Item count and total size on the left, the privacy badge in the middle. */
export function StatusBar({ count, totalSize }: StatusBarProps) {
  return (
    <footer className="zq-statusbar">
      <span>
        {count} {T.items}
      </span>
      <span>{formatSize(totalSize)}</span>
      <span className="zq-privacy-badge" title={T.privacyLocal}>
        <Svg size={12} strokeWidth={2}>
          <path d="M12 3 5 6v5c0 4.4 3 8.3 7 10 4-1.7 7-5.6 7-10V6z" />
          <path d="m9 12 2 2 4-4" />
        </Svg>
        <span className="zq-privacy-badge-text">{T.privacyLocal}</span>
      </span>
    </footer>
  );
}
