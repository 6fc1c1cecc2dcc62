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

/** The `options` argument of `sort_entries`; another field sorts by name. */
export interface SortOptions {
  field: 'name' | 'size' | 'modified' | 'kind' | (string & {});
  ascending: boolean;
}

/** The `options` argument of `search_files`. */
export interface SearchOptions {
  pattern: string;
  max_depth?: number | null;
  include_hidden: boolean;
}

export interface HashResult {
  path: string;
  algorithm: string;
  hex: string;
}

export interface TrashEntry {
  name: string;
  original_path: string;
  trash_path: string;
  /** Milliseconds since the UNIX epoch. */
  deleted_at: number;
  size: number;
  is_dir: boolean;
}

export interface TrashBatchResult {
  moved: number;
  failed: string[];
}

export interface RootIndexStatus {
  root: string;
  file_count: number;
  chunk_count: number;
}

export interface VectorIndexStatus {
  model_downloaded: boolean;
  tokenizer_downloaded: boolean;
  model_size: number;
  tokenizer_size: number;
  is_index_loaded: boolean;
  indexed_file_count: number;
  indexed_chunk_count: number;
  indexed_root: string | null;
  indexed_roots: RootIndexStatus[];
}

export interface TextExtractionProbe {
  source: string;
  text_len: number;
  preview: string;
}

export interface ModelStatus {
  loaded: boolean;
  model_path: string;
  model_size: number;
}

/** One file to classify: path, name, kind id; passed back unchanged. */
export type FileTriple = [path: string, name: string, kind: string];

export interface ClassifyItem {
  file_path: string;
  file_name: string;
  category: string;
  category_id?: string;
  tag: string;
  target_folder: string;
  confidence: number;
  reason: string;
  is_protected: boolean;
  protection_reason: string;
}

export interface ClassifyPlan {
  categories: Record<string, ClassifyItem[]>;
  category_ids?: Record<string, string>;
  unclassified: ClassifyItem[];
  protected: ClassifyItem[];
  total_files: number;
  /** Null when the mean was not a finite number. */
  confidence_avg: number | null;
}

export interface DuplicatesSummary {
  total_groups: number;
  cancelled: boolean;
}

export interface FileContentSearchResult {
  path: string;
  name: string;
  /** 1-based; 0 for a match in the extracted text of a document. */
  line_number: number;
  line_content: string;
  match_start: number;
  match_end: number;
}

export interface DuplicateFileInfo {
  name: string;
  path: string;
  /** Seconds since the UNIX epoch, with the fraction. */
  modified: number;
}

export interface DuplicateGroup {
  size: number;
  hash: string;
  files: DuplicateFileInfo[];
}

export interface StorageCategory {
  kind: string;
  label: string;
  size: number;
  count: number;
}

export interface StorageAnalysis {
  categories: StorageCategory[];
  largest_files: FileEntry[];
  /** Bytes. */
  total_analyzed: number;
}
