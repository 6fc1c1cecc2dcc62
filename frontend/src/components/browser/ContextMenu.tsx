import { useLayoutEffect, useRef, useState } from 'react';
import { isZipPath } from '../../lib/fileops/rules';
import {
  openEntry,
  openModal,
  tagPaint,
  useAppState,
  useAppStore,
  useT,
  buildIndexFromMenu,
  openPreview,
  pasteInto,
  putOnClipboard,
  startInlineRename,
  compressEntry,
  computeHash,
  decompressEntry,
  moveTo,
  tagEntry,
} from '../../lib/state';
import { ButtonIcon, FileIcon } from '../icons';

/** Where the menu opens: at the pointer, moved in from the right and bottom edges. */
export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number; maxHeight: number } {
  const left = x + 220 > width ? width - 228 : x;
  const top = y + 300 > height ? Math.max(8, height - 308) : y;
  return { left, top, maxHeight: Math.min(height - top - 8, height * 0.7) };
}

/**
 * The entry's context menu: open, preview, rename, copy, cut, the file operations,
 * the tag list and delete.
 */
export function ContextMenu() {
  const t = useT();
  const store = useAppStore();
  const menu = useAppState((s) => s.contextMenu);
  const isMac = useAppState((s) => s.platform?.os === 'macos');
  const isMobile = useAppState((s) => s.isMobile);
  const currentView = useAppState((s) => s.currentView);
  const clipboard = useAppState((s) => s.clipboard);
  const tags = useAppState((s) => s.tags);
  const tagListOpen = useAppState((s) => s.contextTagListOpen);
  const el = useRef<HTMLDivElement>(null);
  const tagList = useRef<HTMLDivElement>(null);
  // An opened tag list low in a height-limited menu is scrolled into sight.
  useLayoutEffect(() => {
    tagList.current?.scrollIntoView?.({ block: 'nearest' });
  }, [tagListOpen]);
  const [size, setSize] = useState({ width: 1024, height: 768 });
  useLayoutEffect(() => {
    setSize({ width: window.innerWidth, height: window.innerHeight });
  }, [menu]);
  if (!menu || !menu.entry) return null;
  const entry = menu.entry;
  const pos = menuPosition(menu.x, menu.y, size.width, size.height);
  const close = () => store.set({ contextMenu: null, contextTagListOpen: false });
  const act = (work: () => void) => () => {
    close();
    work();
  };
  const item = (name: string, label: string, onClick: () => void, hint?: string) => (
    <button type="button" className="zq-ctx-item" data-item={name} onClick={onClick}>
      <ButtonIcon name={name} />
      <span>{label}</span>
      {hint && <span className="zq-ctx-shortcut">{hint}</span>}
    </button>
  );
  const sheet = isMobile;
  const body = (
    <div
      ref={el}
      className={sheet ? 'zq-ctx-menu zq-ctx-sheet' : 'zq-ctx-menu'}
      role="menu"
      style={sheet ? undefined : { left: pos.left, top: pos.top, maxHeight: pos.maxHeight }}
      onClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.preventDefault()}
    >
      {sheet && (
        <div className="zq-ctx-sheet-head">
          <FileIcon entry={entry} />
          <span className="zq-ctx-sheet-name">{entry.name}</span>
        </div>
      )}
      {item(
        'open',
        t('ctxOpen'),
        act(() => void openEntry(store, entry)),
      )}
      {!entry.is_dir &&
        !isMobile &&
        item(
          'preview',
          `\u{1F441} ${t('ctxPreview')}`,
          act(() => void openPreview(store, entry)),
        )}
      <div className="zq-ctx-sep" />
      {currentView === 'files' &&
        item(
          'rename',
          t('ctxRename'),
          act(() => startInlineRename(store, entry)),
          isMac ? '\u21b5' : 'F2',
        )}
      {item(
        'copy',
        t('ctxCopy'),
        act(() => void putOnClipboard(store, [entry.path], 'copy')),
        isMac ? '\u2318C' : 'Ctrl+C',
      )}
      {item(
        'cut',
        t('ctxCut'),
        act(() => void putOnClipboard(store, [entry.path], 'cut')),
        isMac ? '\u2318X' : 'Ctrl+X',
      )}
      <div className="zq-ctx-sep" />
      {entry.kind === 'archive'
        ? item(
            'decompress',
            t('ctxDecompress'),
            act(() => void decompressEntry(store, entry)),
          )
        : item(
            'compress',
            t('ctxCompressZip'),
            act(() => void compressEntry(store, entry)),
          )}
      {entry.is_dir &&
        clipboard !== null &&
        item(
          'paste',
          t('ctxPasteInto'),
          act(() => void pasteInto(store, entry.path)),
        )}
      {item(
        'move',
        t('moveToBtn'),
        act(() => void moveTo(store, [entry.path])),
      )}
      {!entry.is_dir &&
        item(
          'hash',
          t('ctxHash'),
          act(() => void computeHash(store, entry)),
        )}
      {!entry.is_dir &&
        isZipPath(entry.path) &&
        item(
          'decrypt',
          t('ctxDecrypt'),
          act(() => openModal(store, 'zip-decrypt', entry)),
        )}
      {item(
        'encrypt',
        t('ctxExportEncZip'),
        act(() => openModal(store, 'enc-zip', entry)),
      )}
      <div className="zq-ctx-sep" />
      <button type="button" className="zq-ctx-item" data-item="tag" onClick={() => store.set({ contextTagListOpen: !tagListOpen })}>
        <span>🏷️ {t('ctxTagLabel')}</span>
        <span className="zq-ctx-shortcut" style={{ transform: tagListOpen ? 'rotate(90deg)' : undefined }}>
          ›
        </span>
      </button>
      {tagListOpen && (
        <div className="zq-ctx-tags" ref={tagList}>
          {tags.map((tag) => (
            <button type="button" className="zq-ctx-item" key={tag.label} onClick={() => void tagEntry(store, entry, tag.label)}>
              <span className="zq-tag-dot" style={{ background: tagPaint(tag.color) }} />
              <span>{tag.label}</span>
            </button>
          ))}
          <div className="zq-ctx-sep" />
          {item(
            'new-tag',
            `+ ${t('ctxNewTag')}`,
            act(() => store.set({ newTagOpen: true })),
          )}
        </div>
      )}
      {entry.is_dir && (
        <>
          <div className="zq-ctx-sep" />
          {item(
            'build-index',
            t('ctxBuildIndex'),
            act(() => buildIndexFromMenu(store, entry.path)),
          )}
        </>
      )}
      <div className="zq-ctx-sep" />
      <button
        type="button"
        className="zq-ctx-item danger"
        data-item="delete"
        onClick={act(() => openModal(store, 'delete-confirm', entry))}
      >
        <ButtonIcon name="delete" />
        <span>{t('ctxDelete')}</span>
        <span className="zq-ctx-shortcut">Del</span>
      </button>
      {sheet && item('cancel', t('cancel'), close)}
    </div>
  );
  if (!sheet) return body;
  return (
    <>
      <div className="zq-ctx-scrim" onClick={close} />
      {body}
    </>
  );
}
