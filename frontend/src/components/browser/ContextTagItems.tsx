import { useLayoutEffect, useRef } from 'react';
import { openNewTagDialog, tagEntry, tagPaint, toggleContextTagList, useAppState, useAppStore, useT } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { MenuItem, type MenuAct } from './contextMenuItem';

/** "Tag Label" and, once opened, the tags to give the entry and "New Tag". */
export function ContextTagItems({ entry, act }: { entry: FileEntry; act: MenuAct }) {
  const t = useT();
  const store = useAppStore();
  const tags = useAppState((s) => s.tags);
  const open = useAppState((s) => s.contextTagListOpen);
  const list = useRef<HTMLDivElement>(null);
  // An opened tag list low in a height-limited menu is scrolled into sight.
  useLayoutEffect(() => {
    list.current?.scrollIntoView?.({ block: 'nearest' });
  }, [open]);
  return (
    <>
      <button type="button" className="zq-ctx-item" data-item="tag" onClick={() => toggleContextTagList(store)}>
        <span>🏷️ {t('ctxTagLabel')}</span>
        <span className="zq-ctx-shortcut" style={{ transform: open ? 'rotate(90deg)' : undefined }}>
          ›
        </span>
      </button>
      {open && (
        <div className="zq-ctx-tags" ref={list}>
          {tags.map((tag) => (
            <button type="button" className="zq-ctx-item" key={tag.label} onClick={() => void tagEntry(store, entry, tag.label)}>
              <span className="zq-tag-dot" style={{ background: tagPaint(tag.color) }} />
              <span>{tag.label}</span>
            </button>
          ))}
          <div className="zq-ctx-sep" />
          <MenuItem name="new-tag" label={`+ ${t('ctxNewTag')}`} onClick={act(() => openNewTagDialog(store))} />
        </div>
      )}
    </>
  );
}
