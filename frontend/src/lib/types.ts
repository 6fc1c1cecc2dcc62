/** Records as the back end sends them (fields snake_case). */

export type FileKind =
  | 'folder'
  | 'image'
  | 'video'
  | 'audio'
  | 'pdf'
  | 'ofd'
  | 'xps'
  | 'word'
  | 'spreadsheet'
  | 'presentation'
  | 'archive'
  | 'app'
  | 'log'
  | 'database'
  | 'text'
  | 'other';

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified: number;
  kind: string;
}

export interface QuickAccessEntry {
  label: string;
  icon_type: string;
  path: string;
}

export interface PlatformInfo {
  os: string;
  is_mobile: boolean;
  home: string;
  separator: string;
  quick_access: QuickAccessEntry[];
}

export interface VolumeInfo {
  name: string;
  label: string;
  mount_point: string;
  total: number;
  used: number;
  available: number;
  is_removable: boolean;
  volume_type: string;
}

export interface DiskInfo {
  total: number;
  used: number;
  available: number;
}

/** Answer of the scans that stream (name search, content search, listing by kind). */
export interface ScanSummary {
  total: number;
  cancelled: boolean;
}
