import { openEntry, openPreview, putOnClipboard, startInlineRename, useAppState, useAppStore, useT } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { MenuItem, type MenuAct } from './contextMenuItem';

/** The context menu's first items: open, preview, rename, copy and cut. */
export function ContextEntryItems({ entry, act }: { entry: FileEntry; act: MenuAct }) {
  const t = useT();
  const store = useAppStore();
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const isMobile = useAppState((s) => s.isMobile);
  const currentView = useAppState((s) => s.currentView);
  return (
    <>
      <MenuItem name="open" label={t('ctxOpen')} onClick={act(() => void openEntry(store, entry))} />
      {!entry.is_dir && !isMobile && (
        <MenuItem name="preview" label={`\u{1F441} ${t('ctxPreview')}`} onClick={act(() => void openPreview(store, entry))} />
      )}
      <div className="zq-ctx-sep" />
      {currentView === 'files' && (
        <MenuItem
          name="rename"
          label={t('ctxRename')}
          onClick={act(() => startInlineRename(store, entry))}
          hint={isMac ? '\u21b5' : 'F2'}
        />
      )}
      <MenuItem
        name="copy"
        label={t('ctxCopy')}
        onClick={act(() => void putOnClipboard(store, [entry.path], 'copy'))}
        hint={isMac ? '\u2318C' : 'Ctrl+C'}
      />
      <MenuItem
        name="cut"
        label={t('ctxCut')}
        onClick={act(() => void putOnClipboard(store, [entry.path], 'cut'))}
        hint={isMac ? '\u2318X' : 'Ctrl+X'}
      />
    </>
  );
}
