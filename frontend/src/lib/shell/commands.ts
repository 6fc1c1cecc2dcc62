/**
 * The back end's 58 commands: each name with its argument object and its answer.
 * Argument keys are camelCase, record fields snake_case; an optional argument may
 * be left out or sent as null.
 */
import type {
  ClassifyPlan,
  DiskInfo,
  DuplicatesSummary,
  FileEntry,
  FileTriple,
  HashResult,
  ModelStatus,
  PlatformInfo,
  ScanSummary,
  SearchOptions,
  SortOptions,
  StorageAnalysis,
  TextExtractionProbe,
  TrashBatchResult,
  TrashEntry,
  VectorIndexStatus,
  VolumeInfo,
} from '../types';

/** A command that takes no arguments: only `{}` fits. */
type NoArgs = Record<string, never>;
type Opt<T> = T | null;

interface Command<A, R> {
  args: A;
  answer: R;
}

export interface CommandMap {
  get_os_locale: Command<NoArgs, string | null>;
  cancel_task: Command<{ taskId: number }, null>;

  list_directory: Command<{ path: string }, FileEntry[]>;
  get_file_info: Command<{ path: string }, FileEntry>;
  read_text_file: Command<{ path: string }, string>;
  sort_entries: Command<{ entries: FileEntry[]; options: SortOptions }, FileEntry[]>;

  home_dir: Command<NoArgs, string>;
  disk_info: Command<{ path: string }, DiskInfo>;
  list_volumes: Command<NoArgs, VolumeInfo[]>;
  eject_volume: Command<{ mountPoint: string }, null>;
  get_platform_info: Command<NoArgs, PlatformInfo>;

  create_dir: Command<{ path: string }, null>;
  delete_item: Command<{ path: string }, null>;
  rename_item: Command<{ oldPath: string; newName: string }, string>;
  move_item: Command<{ src: string; destDir: string }, string>;
  copy_item: Command<{ src: string; destDir: string }, string>;
  move_entries: Command<{ paths: string[]; destDir: string }, string[]>;
  open_in_system: Command<{ path: string }, null>;
  calculate_hash: Command<{ path: string; algorithm: string }, HashResult>;

  move_to_trash: Command<{ path: string }, null>;
  move_to_trash_batch: Command<{ paths: string[] }, TrashBatchResult>;
  restore_from_trash: Command<{ trashPath: string; originalPath: string }, null>;
  list_trash: Command<NoArgs, TrashEntry[]>;
  empty_trash: Command<NoArgs, null>;

  /** Answers a data URL of the icon. */
  get_file_icon: Command<{ path: string; size?: Opt<number> }, string>;

  compress: Command<{ paths: string[]; dest: string }, string>;
  decompress: Command<{ path: string; destDir: string }, string>;
  decrypt_zip: Command<{ archive: string; key: string }, string>;
  export_encrypted_zip: Command<{ paths: string[]; key: string }, string[]>;

  clipboard_read_files: Command<NoArgs, string[]>;
  clipboard_write_files: Command<{ paths: string[] }, null>;

  download_embedding_model: Command<NoArgs, string>;
  load_existing_index: Command<{ root: string }, VectorIndexStatus>;
  get_vector_index_status: Command<NoArgs, VectorIndexStatus>;
  remove_index_root: Command<{ root: string }, VectorIndexStatus>;
  delete_vector_index: Command<{ filePath: string }, string>;
  get_index_log: Command<{ root: string }, string>;
  semantic_search: Command<{ query: string; maxResults?: Opt<number> }, FileEntry[]>;
  build_vector_index: Command<{ root: string; useInt8?: Opt<boolean> }, string>;
  /** Stops the folder's running build after its current batch. */
  cancel_index_build: Command<{ root: string }, string>;
  probe_text_extraction: Command<{ path: string }, TextExtractionProbe>;

  ai_add_tag: Command<{ path: string; tag: string }, null>;
  ai_remove_tag: Command<{ path: string; tag: string }, null>;
  /** Tag name to colour word. */
  ai_get_tags: Command<NoArgs, Record<string, string>>;
  /** Tag name to the tagged paths. */
  ai_get_tag_files: Command<NoArgs, Record<string, string[]>>;
  ai_clear_all_tags: Command<NoArgs, null>;
  ai_model_status: Command<NoArgs, ModelStatus>;
  list_all_files: Command<{ root: string }, FileTriple[]>;
  ai_classify_files: Command<{ files: FileTriple[]; strategy?: Opt<string> }, ClassifyPlan>;
  ai_classify_custom: Command<{ files: FileTriple[]; schemeText: string }, ClassifyPlan>;
  /** One result line per item. */
  ai_execute_classify: Command<{ plan: ClassifyPlan }, string[]>;
  ai_tag_files: Command<{ plan: ClassifyPlan }, string[]>;
  ai_tag_file_entries: Command<{ tag: string }, FileEntry[]>;

  search_files: Command<{ searchId?: Opt<number>; root: string; options: SearchOptions; scope?: Opt<string> }, ScanSummary>;
  search_file_content: Command<
    { taskId?: Opt<number>; root: string; pattern: string; maxDepth?: Opt<number>; scope?: Opt<string> },
    ScanSummary
  >;
  find_duplicates: Command<{ taskId?: Opt<number>; root: string }, DuplicatesSummary>;
  list_files_by_kind: Command<
    { taskId?: Opt<number>; root?: Opt<string>; roots?: Opt<string[]>; kinds: string[]; maxDepth?: Opt<number> },
    ScanSummary
  >;
  analyze_storage: Command<{ root?: Opt<string>; roots?: Opt<string[]>; maxDepth?: Opt<number> }, StorageAnalysis>;
}

export type CommandName = keyof CommandMap;
export type ArgsOf<K extends CommandName> = CommandMap[K]['args'];
export type AnswerOf<K extends CommandName> = CommandMap[K]['answer'];

/** The argument list after the name: optional when every key of the command is optional. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the empty argument object fits when no key is required
export type ArgsParam<K extends CommandName> = {} extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];

/** The scans that stream their results as events and take a task id. */
export type StreamingCommand = 'search_files' | 'search_file_content' | 'find_duplicates' | 'list_files_by_kind';
