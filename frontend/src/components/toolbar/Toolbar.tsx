import { Svg } from '../icons/Svg';
import { SKELETON_TEXTS as T } from '../app/placeholderTexts';

export type ViewMode = 'grid' | 'list' | 'tree';

export interface ToolbarProps {
  path: string | null;
  separator: string;
  viewMode: ViewMode;
  onViewMode(mode: ViewMode): void;
}

function crumbs(path: string, separator: string): string[] {
  const parts = path.split(/[\\/]+/).filter((p) => p !== '');
  return path.startsWith(separator) ? [separator, ...parts] : parts;
}

/** Whether the first crumb is the root separator itself. */
const c0 = (path: string, separator: string) => path.startsWith(separator);

const VIEW_ICONS: Record<ViewMode, JSX.Element> = {
  grid: (
    <>
      <rect x="4" y="4" width="7" height="7" rx="1.5" />
      <rect x="13" y="4" width="7" height="7" rx="1.5" />
      <rect x="4" y="13" width="7" height="7" rx="1.5" />
      <rect x="13" y="13" width="7" height="7" rx="1.5" />
    </>
  ),
  list: <path d="M8 6h12M8 12h12M8 18h12M4 6h.01M4 12h.01M4 18h.01" />,
  tree: <path d="M5 4v14a2 2 0 0 0 2 2h3M5 10h5M14 8h6M14 14h6M14 20h6" />,
};

/**
 * Toolbar regions: back/forward/up, a separator, the breadcrumb and the fixed part
 * (search group, AI button, actions). Navigation and search arrive with their screens.
 */
export function Toolbar({ path, separator, viewMode, onViewMode }: ToolbarProps) {
  const modes: [ViewMode, string][] = [
    ['grid', T.viewGrid],
    ['list', T.viewList],
    ['tree', T.viewTree],
  ];
  return (
    <div className="zq-toolbar">
      <div className="zq-nav-btns zq-nav-seg">
        <button type="button" className="zq-btn-icon" disabled aria-label="Back">
          <Svg size={16} strokeWidth={2}>
            <path d="m15 18-6-6 6-6" />
          </Svg>
        </button>
        <button type="button" className="zq-btn-icon" disabled aria-label="Forward">
          <Svg size={16} strokeWidth={2}>
            <path d="m9 18 6-6-6-6" />
          </Svg>
        </button>
        <button type="button" className="zq-btn-icon" disabled title={T.goUp} aria-label={T.goUp}>
          <Svg size={16} strokeWidth={2}>
            <path d="M12 19V5M6 11l6-6 6 6" />
          </Svg>
        </button>
      </div>
      <div className="zq-toolbar-sep" />
      <nav className="zq-breadcrumb">
        <div className="zq-breadcrumb-inner">
          {path !== null &&
            crumbs(path, separator).map((c, i) => (
              <span key={i} style={{ display: 'contents' }}>
                {i > 0 && !(i === 1 && c0(path, separator)) && <span className="zq-sep">›</span>}
                <span className="zq-crumb">{c}</span>
              </span>
            ))}
        </div>
      </nav>
      <div className="zq-toolbar-fixed">
        <div className="zq-search-group" data-region="search" />
        <div data-region="ai-button" />
        <div className="zq-toolbar-sep" />
        <div className="zq-actions">
          <div className="zq-view-toggle" role="group">
            {modes.map(([mode, label]) => (
              <button
                key={mode}
                type="button"
                className={mode === viewMode ? 'active' : undefined}
                title={label}
                aria-label={label}
                aria-pressed={mode === viewMode}
                onClick={() => onViewMode(mode)}
              >
                <Svg size={16} strokeWidth={1.8}>
                  {VIEW_ICONS[mode]}
                </Svg>
              </button>
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
