/** The back end's nine events, each with its payload. */
import type { DuplicateGroup, FileContentSearchResult, FileEntry } from '../types';

export const EVENTS = {
  searchFilesPartial: 'search-files-partial',
  contentSearchPartial: 'content-search-partial',
  kindFilesPartial: 'kind-files-partial',
  duplicatesPartial: 'duplicates-partial',
  duplicatesProgress: 'duplicates-progress',
  indexProgress: 'index-progress',
  modelDownloadProgress: 'model-download-progress',
  classifyProgress: 'classify-progress',
  encZipProgress: 'enc-zip-progress',
} as const;

/** A scan's task id, or null when its command got none. */
type TaskId = number | null;

export interface IndexProgressPayload {
  processed: number;
  total: number;
  file_count: number;
  chunk_count: number;
  errors: number;
  elapsed_secs: number;
  estimated_remaining_secs: number;
  phase: 'scan' | 'metadata' | 'native' | 'fulltext';
}

export interface ModelDownloadProgressPayload {
  downloaded: number;
  is_tokenizer: boolean;
  pct: number;
  source: string;
  total: number;
}

export interface ClassifyProgressPayload {
  processed: number;
  total: number;
  phase: 'extract' | 'encode';
}

export type EncZipProgressPayload =
  { done: number; total: number } | { finished: true; ok: true; name: string } | { finished: true; ok: false; error: string };

export interface EventMap {
  'search-files-partial': { search_id: TaskId; entries: FileEntry[] };
  'content-search-partial': { task_id: TaskId; results: FileContentSearchResult[] };
  'kind-files-partial': { task_id: TaskId; entries: FileEntry[] };
  'duplicates-partial': { task_id: TaskId; groups: DuplicateGroup[] };
  'duplicates-progress': {
    task_id: TaskId;
    phase: 'walk' | 'hash';
    scanned: number;
    /** Null while walking. */
    candidates_total: number | null;
  };
  'index-progress': IndexProgressPayload;
  'model-download-progress': ModelDownloadProgressPayload;
  'classify-progress': ClassifyProgressPayload;
  'enc-zip-progress': EncZipProgressPayload;
}

export type EventName = keyof EventMap;
export type PayloadOf<E extends EventName> = EventMap[E];

/** The desktop window's own event: files dragged onto it from another program. */
export const WINDOW_FILE_DRAG = 'window-file-drag';

/** Where the drag is, in the page's pixels; at a drop, the dropped files' paths. */
export interface WindowFileDragPayload {
  phase: 'over' | 'leave' | 'drop';
  x: number;
  y: number;
  paths: string[];
}
