import { closeVolumeMenu, ejectVolume, useAppState, useAppStore, useT } from '../../lib/state';
import { MENU_LAYER } from './menuLayer';

/** The menu of a volume at the pointer: its name, and Eject for a removable one. */
export function VolumeMenu() {
  const t = useT();
  const store = useAppStore();
  const menu = useAppState((s) => s.volumeMenu);
  if (!menu) return null;
  const close = () => closeVolumeMenu(store);
  return (
    <div style={MENU_LAYER} onClick={close} onContextMenu={(e) => (e.preventDefault(), close())}>
      <div className="zq-ctx-menu" role="menu" style={{ left: menu.x, top: menu.y }} onClick={(e) => e.stopPropagation()}>
        <div className="zq-tag-edit-title">{menu.name}</div>
        {menu.removable && (
          <div className="zq-ctx-item" role="menuitem" tabIndex={0} onClick={() => void ejectVolume(store, menu.mountPoint)}>
            {'⏏️ '}
            {t('eject')}
          </div>
        )}
      </div>
    </div>
  );
}
