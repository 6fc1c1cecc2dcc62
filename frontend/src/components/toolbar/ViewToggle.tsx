import { setViewMode, useAppState, useAppStore, useT, type ViewMode } from '../../lib/state';
import type { ReactNode } from 'react';
import { KIND_DRAWINGS } from '../icons/drawings';
import { Svg } from '../icons/Svg';

const VIEW_ICONS: Record<ViewMode, ReactNode> = {
  grid: KIND_DRAWINGS.app,
  list: <path d="M8 6h12M8 12h12M8 18h12M4 6h.01M4 12h.01M4 18h.01" />,
  tree: <path d="M5 4v14a2 2 0 0 0 2 2h3M5 10h5M14 8h6M14 14h6M14 20h6" />,
};

/** The list, grid and tree buttons; the pressed one is the listing's view. */
export function ViewToggle() {
  const t = useT();
  const store = useAppStore();
  const viewMode = useAppState((s) => s.viewMode);
  const modes: [ViewMode, string][] = [
    ['list', t('viewList')],
    ['grid', t('viewGrid')],
    ['tree', t('viewTree')],
  ];
  return (
    <div className="zq-view-toggle" role="group">
      {modes.map(([mode, label]) => (
        <button
          key={mode}
          type="button"
          className={mode === viewMode ? 'active' : undefined}
          title={label}
          aria-label={label}
          aria-pressed={mode === viewMode}
          onClick={() => setViewMode(store, mode)}
        >
          <Svg size={16} strokeWidth={1.8}>
            {VIEW_ICONS[mode]}
          </Svg>
        </button>
      ))}
    </div>
  );
}
