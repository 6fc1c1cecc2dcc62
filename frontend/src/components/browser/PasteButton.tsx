import { useAppState, useAppStore, useT, pasteInto } from '../../lib/state';
import { ButtonIcon } from '../icons';

/** The paste button, floating while the page's clipboard holds paths. */
export function PasteButton() {
  const t = useT();
  const store = useAppStore();
  const clipboard = useAppState((s) => s.clipboard);
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  if (clipboard === null) return null;
  const hint = isMac ? '\u2318V' : 'Ctrl+V';
  return (
    <button
      type="button"
      className="zq-paste-fab"
      title={hint}
      onClick={() => {
        const folder = store.get().currentPath;
        if (folder !== null) void pasteInto(store, folder);
      }}
    >
      <ButtonIcon name="paste" />
      <span>{t('paste')}</span>
      <kbd>{hint}</kbd>
    </button>
  );
}
