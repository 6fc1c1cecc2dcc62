import { KIND_DRAWINGS } from './drawings';
import { Svg } from './Svg';

/** Kind drawn for an entry: folders always as folder, unknown kinds as other. */
export function iconKind(kind: string | undefined, isDir: boolean): string {
  if (isDir) return 'folder';
  return kind && Object.hasOwn(KIND_DRAWINGS, kind) ? kind : 'other';
}

export interface KindIconProps {
  kind?: string;
  isDir?: boolean;
  size?: number;
  strokeWidth?: number;
}

/** Line icon of a file kind, coloured by its `zq-icon-<kind>` class. */
export function KindIcon({ kind, isDir = false, size = 24, strokeWidth }: KindIconProps) {
  const k = iconKind(kind, isDir);
  return (
    <Svg size={size} strokeWidth={strokeWidth} className={`zq-icon-${k}`}>
      {KIND_DRAWINGS[k]}
    </Svg>
  );
}
