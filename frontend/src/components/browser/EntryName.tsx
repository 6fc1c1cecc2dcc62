import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useAppState, useAppStore, cancelInlineRename, commitInlineRename, typeInlineRename } from '../../lib/state';

/** The focused field that replaces an entry's name while it is renamed in place. */
export function InlineRename() {
  const store = useAppStore();
  const text = useAppState((s) => s.inlineRenameText);
  const field = useRef<HTMLInputElement>(null);
  const busy = useRef(false);

  useEffect(() => {
    const el = field.current;
    if (!el) return;
    el.focus();
    const dot = el.value.lastIndexOf('.');
    el.setSelectionRange(0, dot > 0 ? dot : el.value.length);
  }, []);

  const commit = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      await commitInlineRename(store);
    } finally {
      busy.current = false;
    }
  };
  const onKeyDown = (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      void commit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      cancelInlineRename(store);
    }
  };
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();

  return (
    <input
      ref={field}
      className="zq-inline-rename"
      value={text}
      spellCheck={false}
      onChange={(e) => typeInlineRename(store, e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => {
        if (store.get().inlineRenamePath !== null) void commit();
      }}
      onClick={stop}
      onDoubleClick={stop}
      onMouseDown={stop}
      onContextMenu={stop}
      draggable={false}
      onDragStart={(e) => e.preventDefault()}
    />
  );
}
