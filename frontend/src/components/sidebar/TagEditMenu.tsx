import { useState } from 'react';
import { MENU_LAYER } from './menuLayer';
import {
  TAG_COLORS,
  askDeleteTag,
  closeTagEditMenu,
  recolorTag,
  renameTag,
  startTagRename,
  useAppState,
  useAppStore,
  useT,
} from '../../lib/state';

/** Recolour, rename or delete a tag of the list, at the position given. */
export function TagEditMenu() {
  const t = useT();
  const store = useAppStore();
  const menu = useAppState((s) => s.tagEditMenu);
  if (!menu) return null;
  const close = () => closeTagEditMenu(store);

  return (
    <div style={MENU_LAYER} onClick={close}>
      <div className="zq-tag-edit-menu" role="menu" style={{ left: menu.x, top: menu.y }} onClick={(e) => e.stopPropagation()}>
        {menu.renaming ? <TagRenameField label={menu.label} onClose={close} /> : <div className="zq-tag-edit-title">{menu.label}</div>}
        <div className="zq-tag-edit-colors">
          {TAG_COLORS.map((color) => (
            <button
              key={color}
              type="button"
              className={`zq-tag-color-opt ${color}`}
              title={color}
              aria-label={color}
              onClick={() => recolorTag(store, menu.label, color)}
            />
          ))}
        </div>
        <div className="zq-tag-edit-sep" />
        <div className="zq-tag-edit-item" role="menuitem" tabIndex={0} onClick={() => startTagRename(store)}>
          {'✏️ '}
          {t('tagRename')}
        </div>
        <div className="zq-tag-edit-item" role="menuitem" tabIndex={0} onClick={() => askDeleteTag(store, menu.label)}>
          {'🗑️ '}
          {t('tagDelete')}
        </div>
      </div>
    </div>
  );
}

/** The new name is the field's own, starting from the tag's label. */
function TagRenameField({ label, onClose }: { label: string; onClose(): void }) {
  const t = useT();
  const store = useAppStore();
  const [text, setText] = useState(label);
  return (
    <input
      className="zq-tag-rename-input"
      autoFocus
      value={text}
      aria-label={t('tagRename')}
      onFocus={(e) => e.currentTarget.select()}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') renameTag(store, label, text);
        else if (e.key === 'Escape') onClose();
      }}
      onBlur={onClose}
    />
  );
}
