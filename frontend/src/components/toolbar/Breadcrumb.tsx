import { useEffect, useRef } from 'react';
import { crumbPath, crumbSegments, goToCrumb, useAppState, useAppStore } from '../../lib/state';
import { dropTargetHandlers } from '../browser/dropTarget';

/** The current folder's path, one button (and drop target) per folder. */
export function Breadcrumb() {
  const store = useAppStore();
  const path = useAppState((s) => s.currentPath);
  const separator = useAppState((s) => s.platform?.separator || '/');
  const dropTarget = useAppState((s) => s.dropTarget);
  const crumbs = useRef<HTMLDivElement>(null);

  // The breadcrumb always shows its right end, the current folder, also when the toolbar squeezes it.
  useEffect(() => {
    const el = crumbs.current;
    if (!el) return;
    const showEnd = () => {
      el.scrollLeft = el.scrollWidth;
    };
    showEnd();
    if (typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(showEnd);
    watch.observe(el);
    return () => watch.disconnect();
  }, [path]);

  const rooted = path !== null && (path.startsWith('/') || path.startsWith('\\'));
  return (
    <nav className="zq-breadcrumb">
      <div className="zq-breadcrumb-inner" ref={crumbs}>
        {rooted && <span className="zq-sep">{separator}</span>}
        {path !== null &&
          crumbSegments(path).map((piece, i) => {
            const folder = crumbPath(path, i, separator);
            return (
              <span key={i} style={{ display: 'contents' }}>
                {i > 0 && <span className="zq-sep">{separator}</span>}
                <button
                  type="button"
                  className={dropTarget === folder ? 'zq-crumb zq-drop-target' : 'zq-crumb'}
                  data-crumb={i}
                  onClick={() => void goToCrumb(store, i)}
                  {...dropTargetHandlers(store, folder)}
                >
                  {piece}
                </button>
              </span>
            );
          })}
      </div>
    </nav>
  );
}
