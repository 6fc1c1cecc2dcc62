import { useLayoutEffect, useState } from 'react';
import { buildIndexFromMenu, closeContextMenu, openModal, useAppState, useAppStore, useT } from '../../lib/state';
import { ButtonIcon, FileIcon } from '../icons';
import { ContextEntryItems } from './ContextEntryItems';
import { ContextFileOpItems } from './ContextFileOpItems';
import { ContextTagItems } from './ContextTagItems';
import { MenuItem, type MenuAct } from './contextMenuItem';

/** Where the menu opens: at the pointer, moved in from the right and bottom edges. */
export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number; maxHeight: number } {
  const left = x + 220 > width ? width - 228 : x;
  const top = y + 300 > height ? Math.max(8, height - 308) : y;
  return { left, top, maxHeight: Math.min(height - top - 8, height * 0.7) };
}

/**
 * The entry's context menu: open, preview, rename, copy, cut, the file operations,
 * the tag list and delete; a sheet over a scrim in the touch layout.
 */
export function ContextMenu() {
  const t = useT();
  const store = useAppStore();
  const menu = useAppState((s) => s.contextMenu);
  const sheet = useAppState((s) => s.isMobile);
  const [size, setSize] = useState({ width: 1024, height: 768 });
  useLayoutEffect(() => {
    setSize({ width: window.innerWidth, height: window.innerHeight });
  }, [menu]);
  if (!menu || !menu.entry) return null;
  const entry = menu.entry;
  const pos = menuPosition(menu.x, menu.y, size.width, size.height);
  const close = () => closeContextMenu(store);
  const act: MenuAct = (work) => () => {
    close();
    work();
  };
  const body = (
    <div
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
      <ContextEntryItems entry={entry} act={act} />
      <div className="zq-ctx-sep" />
      <ContextFileOpItems entry={entry} act={act} />
      <div className="zq-ctx-sep" />
      <ContextTagItems entry={entry} act={act} />
      {entry.is_dir && (
        <>
          <div className="zq-ctx-sep" />
          <MenuItem name="build-index" label={t('ctxBuildIndex')} onClick={act(() => buildIndexFromMenu(store, entry.path))} />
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
      {sheet && <MenuItem name="cancel" label={t('cancel')} onClick={close} />}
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
