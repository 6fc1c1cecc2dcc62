import { singleSelected, type AppStore, type ShortcutHandlers, pasteInto, putOnClipboard, startInlineRename } from '../../lib/state';
import { ContextMenu } from './ContextMenu';
import { SelectionRects } from './FilesView';

/** What the listing's keys do in the browser: copy, cut, paste and rename in place. */
export function browserShortcuts(store: AppStore): ShortcutHandlers {
  return {
    copy: () => void putOnClipboard(store, [...store.get().selection], 'copy'),
    cut: () => void putOnClipboard(store, [...store.get().selection], 'cut'),
    paste: () => {
      const folder = store.get().currentPath;
      if (folder !== null) void pasteInto(store, folder);
    },
    rename: () => {
      const s = store.get();
      const entry = singleSelected(s.selection, s.entries);
      if (entry) startInlineRename(store, entry);
    },
  };
}

/** The browser's floating layers: the context menu and the selection rectangles. */
export function BrowserOverlays() {
  return (
    <>
      <ContextMenu />
      <SelectionRects />
    </>
  );
}
