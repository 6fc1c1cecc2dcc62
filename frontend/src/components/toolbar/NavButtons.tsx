import { canGoBack, canGoForward, goBack, goForward, goUp, useAppState, useAppStore, useT } from '../../lib/state';
import { Svg } from '../icons/Svg';

/** The toolbar's back, forward and up buttons, titled with their shortcuts. */
export function NavButtons() {
  const t = useT();
  const store = useAppStore();
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const back = useAppState(canGoBack);
  const forward = useAppState(canGoForward);
  return (
    <div className="zq-nav-btns zq-nav-seg">
      <button
        type="button"
        className="zq-btn-icon"
        data-nav="back"
        disabled={!back}
        title={isMac ? '⌘[' : 'Alt+←'}
        aria-label={isMac ? '⌘[' : 'Alt+←'}
        onClick={() => void goBack(store)}
      >
        <Svg size={16} strokeWidth={2}>
          <path d="m15 18-6-6 6-6" />
        </Svg>
      </button>
      <button
        type="button"
        className="zq-btn-icon"
        data-nav="forward"
        disabled={!forward}
        title={isMac ? '⌘]' : 'Alt+→'}
        aria-label={isMac ? '⌘]' : 'Alt+→'}
        onClick={() => void goForward(store)}
      >
        <Svg size={16} strokeWidth={2}>
          <path d="m9 18 6-6-6-6" />
        </Svg>
      </button>
      <button type="button" className="zq-btn-icon" data-nav="up" title={t('goUp')} aria-label={t('goUp')} onClick={() => void goUp(store)}>
        <Svg size={16} strokeWidth={2}>
          <path d="M12 19V5M6 11l6-6 6 6" />
        </Svg>
      </button>
    </div>
  );
}
