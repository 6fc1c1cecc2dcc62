import { openDrawer, useAppState, useAppStore, useT } from '../../lib/state';
import { AiHub } from '../ai';
import { pressOnToolbarBackground } from '../browser/useMarquee';
import { BatchBar } from '../fileops/BatchBar';
import { Svg } from '../icons/Svg';
import { SearchGroup } from '../search/SearchGroup';
import { Breadcrumb } from './Breadcrumb';
import { NavButtons } from './NavButtons';
import { ToolbarActions } from './ToolbarActions';

/**
 * Back, forward and up, the breadcrumb of the current folder, and the fixed part
 * (search group, AI button, actions) whose screens fill their regions.
 */
export function Toolbar() {
  const t = useT();
  const store = useAppStore();
  const isPhone = useAppState((s) => s.isPhone);
  const isMobile = useAppState((s) => s.isMobile);
  return (
    <div className="zq-toolbar" onMouseDown={isMobile ? undefined : (e) => pressOnToolbarBackground(store, e)}>
      {isPhone && (
        <button
          type="button"
          className="zq-btn-icon"
          data-action="drawer"
          title={t('sidebar')}
          aria-label={t('sidebar')}
          onClick={() => openDrawer(store)}
        >
          <Svg size={16} strokeWidth={2}>
            <path d="M4 6h16M4 12h16M4 18h16" />
          </Svg>
        </button>
      )}
      <NavButtons />
      <div className="zq-toolbar-sep" />
      <Breadcrumb />
      <div className="zq-toolbar-fixed">
        <div className="zq-search-group" data-region="search">
          <SearchGroup />
        </div>
        <div data-region="ai-button">
          <AiHub />
        </div>
        <div className="zq-toolbar-sep" />
        <ToolbarActions />
      </div>
      <BatchBar />
    </div>
  );
}
