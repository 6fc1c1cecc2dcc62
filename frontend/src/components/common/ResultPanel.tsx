import type { ReactNode } from 'react';
import { useT } from '../../lib/state';

interface ResultPanelProps {
  /** The `data-view` name the journeys and the script look for. */
  view: string;
  /** Extra classes of the panel. */
  className?: string;
  title: ReactNode;
  onBack: () => void;
  /** The back button's `data-action`, where something looks for it. */
  backAction?: string;
  /** What the header shows after the title: the count and the actions. */
  extra?: ReactNode;
  children: ReactNode;
}

/** A result screen: its header stays in place while only the body under it scrolls. */
export function ResultPanel({ view, className, title, onBack, backAction, extra, children }: ResultPanelProps) {
  const t = useT();
  return (
    <div className={className ? `zq-result-panel ${className}` : 'zq-result-panel'} data-view={view}>
      <div className="zq-result-head">
        <button type="button" className="zq-result-back" data-action={backAction} onClick={onBack}>
          {t('backToFileList')}
        </button>
        <span className="zq-result-title">{title}</span>
        {extra}
      </div>
      <div className="zq-result-body">{children}</div>
    </div>
  );
}
