import { formatSize } from '../../lib/format';
import { useFileIcon } from '../../lib/icons/useFileIcon';
import { navigateTo, openVolumeMenu, toggleSection, usagePercent, useAppState, useAppStore, useT, volumeTypeInfo } from '../../lib/state';
import type { VolumeInfo } from '../../lib/types';
import { dropTargetHandlers } from '../browser/dropTarget';
import { SectionTitle } from './SectionTitle';

function VolumeEntry({ volume, collapsed, current }: { volume: VolumeInfo; collapsed: boolean; current: boolean }) {
  const t = useT();
  const store = useAppStore();
  const icon = useFileIcon(volume.mount_point, true, 48);
  const type = volumeTypeInfo(volume.volume_type);
  const percent = usagePercent(volume.used, volume.total);
  const isDropTarget = useAppState((s) => s.dropTarget === volume.mount_point);
  return (
    <button
      type="button"
      className={`zq-volume${current ? ' active' : ''}${isDropTarget ? ' zq-drop-target' : ''}`}
      {...dropTargetHandlers(store, volume.mount_point)}
      title={`${volume.name} (${type.label})`}
      data-mount={volume.mount_point}
      onClick={() => void navigateTo(store, volume.mount_point)}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        openVolumeMenu(store, volume, e.clientX, e.clientY);
      }}
    >
      <span className="zq-volume-icon">{icon ? <img src={icon} width={20} height={20} alt="" draggable={false} /> : type.symbol}</span>
      {!collapsed && (
        <span className="zq-volume-info">
          <span className="zq-volume-name">{volume.name}</span>
          <span className="zq-volume-bar">
            <span className="zq-volume-bar-fill" style={{ width: `${percent}%` }} />
          </span>
          <span className="zq-volume-text">
            {t('volumeFreeOf', { free: formatSize(volume.available), total: formatSize(volume.total) })}
          </span>
        </span>
      )}
    </button>
  );
}

/** Mounted volumes with usage; shown only when there are any. */
export function VolumesSection() {
  const t = useT();
  const store = useAppStore();
  const volumes = useAppState((s) => s.volumes);
  const open = useAppState((s) => s.volumesExpanded);
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  const currentPath = useAppState((s) => s.currentPath);
  if (volumes.length === 0) return null;
  return (
    <section data-region="volumes" className="zq-volumes">
      <SectionTitle title={t('sectionVolumes')} open={open} onToggle={() => toggleSection(store, 'volumes')} />
      {open &&
        volumes.map((v) => <VolumeEntry key={v.mount_point} volume={v} collapsed={collapsed} current={currentPath === v.mount_point} />)}
    </section>
  );
}
