import { useState } from 'react';
import { assetUrl } from '../../lib/api';
import { baseName } from '../../lib/format';
import { SYSTEM_ICON_SIZE } from '../../lib/icons/iconCache';
import { useFileIcon } from '../../lib/icons/useFileIcon';
import { isThumbnailEligible } from '../../lib/kinds';
import { KIND_DRAWINGS } from './drawings';
import { KindIcon } from './KindIcon';
import { Svg } from './Svg';

export interface IconEntry {
  path: string;
  name?: string;
  is_dir: boolean;
  kind?: string;
}

/**
 * Which picture an entry gets: its own thumbnail when eligible and loadable, else the
 * system icon once known, else the vector icon of its kind.
 */
function useIconChoice(entry: IconEntry, kind: string) {
  const name = entry.name ?? baseName(entry.path);
  const [thumbFailed, setThumbFailed] = useState<string | null>(null);
  const [sysFailed, setSysFailed] = useState<string | null>(null);
  const showThumb = isThumbnailEligible(name, entry.is_dir, kind) && thumbFailed !== entry.path;
  const sys = useFileIcon(entry.path, entry.is_dir, SYSTEM_ICON_SIZE, !showThumb);
  return {
    showThumb,
    sys: sys !== undefined && sysFailed !== sys ? sys : undefined,
    onThumbError: () => setThumbFailed(entry.path),
    onSysError: () => setSysFailed(sys ?? null),
  };
}

export interface FileIconProps {
  entry: IconEntry;
}

/** Icon of a list or tree row (24 px). */
export function FileIcon({ entry }: FileIconProps) {
  const { showThumb, sys, onThumbError, onSysError } = useIconChoice(entry, entry.kind ?? '');
  return (
    <span className={showThumb ? 'zq-icon zq-icon-thumb' : 'zq-icon'}>
      {showThumb ? (
        <img className="zq-thumb" src={assetUrl(entry.path)} alt="" loading="lazy" draggable={false} onError={onThumbError} />
      ) : sys ? (
        <img className="zq-icon-sys" src={sys} alt="" width={24} height={24} draggable={false} onError={onSysError} />
      ) : (
        <KindIcon kind={entry.kind} isDir={entry.is_dir} size={24} strokeWidth={1.6} />
      )}
    </span>
  );
}

/** Icon of a grid item (the look draws system icons at 48 px). */
export function GridFileIcon({ entry }: FileIconProps) {
  const { showThumb, sys, onThumbError, onSysError } = useIconChoice(entry, entry.kind ?? '');
  return (
    <span className={showThumb ? 'zq-grid-icon zq-icon-thumb' : 'zq-grid-icon'}>
      {showThumb ? (
        <img className="zq-grid-thumb" src={assetUrl(entry.path)} alt="" loading="lazy" draggable={false} onError={onThumbError} />
      ) : sys ? (
        <img className="zq-icon-sys" src={sys} alt="" width={32} height={32} draggable={false} onError={onSysError} />
      ) : (
        <KindIcon kind={entry.kind} isDir={entry.is_dir} size={34} strokeWidth={1.5} />
      )}
    </span>
  );
}

export interface SmallFileIconProps {
  path: string;
  name?: string;
  isDir?: boolean;
  className?: string;
}

/** 14 px icon of result lists; eligibility for a thumbnail by extension alone. */
export function SmallFileIcon({ path, name, isDir = false, className }: SmallFileIconProps) {
  const { showThumb, sys, onThumbError, onSysError } = useIconChoice({ path, name, is_dir: isDir }, '');
  return (
    <span className={className}>
      {showThumb ? (
        <img src={assetUrl(path)} alt="" width={14} height={14} loading="lazy" draggable={false} onError={onThumbError} />
      ) : sys ? (
        <img src={sys} alt="" width={14} height={14} draggable={false} onError={onSysError} />
      ) : (
        <Svg size={14} strokeWidth={1.8}>
          {KIND_DRAWINGS.other}
        </Svg>
      )}
    </span>
  );
}
