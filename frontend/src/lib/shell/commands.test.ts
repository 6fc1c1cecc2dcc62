import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, expectTypeOf, it } from 'vitest';
import { callCommand, listenEvent } from '../api';
import type { FileEntry } from '../types';
import { EVENTS, type AnswerOf, type CommandName, type EventName, type PayloadOf } from './index';

/** Every command once: the compiler refuses a missing or an unknown name here. */
const ALL_COMMANDS: { [K in CommandName]: true } = {
  get_os_locale: true,
  cancel_task: true,
  list_directory: true,
  get_file_info: true,
  read_text_file: true,
  sort_entries: true,
  home_dir: true,
  disk_info: true,
  list_volumes: true,
  eject_volume: true,
  get_platform_info: true,
  create_dir: true,
  delete_item: true,
  rename_item: true,
  move_item: true,
  copy_item: true,
  move_entries: true,
  open_in_system: true,
  calculate_hash: true,
  move_to_trash: true,
  move_to_trash_batch: true,
  restore_from_trash: true,
  list_trash: true,
  empty_trash: true,
  get_file_icon: true,
  compress: true,
  decompress: true,
  decrypt_zip: true,
  export_encrypted_zip: true,
  clipboard_read_files: true,
  clipboard_write_files: true,
  download_embedding_model: true,
  load_existing_index: true,
  get_vector_index_status: true,
  remove_index_root: true,
  delete_vector_index: true,
  get_index_log: true,
  semantic_search: true,
  build_vector_index: true,
  cancel_index_build: true,
  probe_text_extraction: true,
  ai_add_tag: true,
  ai_remove_tag: true,
  ai_get_tags: true,
  ai_get_tag_files: true,
  ai_clear_all_tags: true,
  ai_model_status: true,
  list_all_files: true,
  ai_classify_files: true,
  ai_classify_custom: true,
  ai_execute_classify: true,
  ai_tag_files: true,
  ai_tag_file_entries: true,
  search_files: true,
  search_file_content: true,
  find_duplicates: true,
  list_files_by_kind: true,
  analyze_storage: true,
};

/** Names of the back end's command table, read from its sources. */
function backEndCommandNames(): string[] {
  const root = join(__dirname, '../../../../src');
  const names: string[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.cpp')) {
        for (const m of readFileSync(path, 'utf8').matchAll(/\{"([a-z][a-z0-9_]*)",\s*Runs::/g)) names.push(m[1]);
      }
    }
  };
  walk(root);
  return names.sort();
}

/** Never run: each line below must fail to compile. */
export function wrongCallsDoNotCompile(): void {
  // @ts-expect-error a wrong argument key
  void callCommand('list_directory', { dir: '/tmp' });
  // @ts-expect-error an extra argument key
  void callCommand('list_directory', { path: '/tmp', depth: 1 });
  // @ts-expect-error a wrong argument type
  void callCommand('list_directory', { path: 3 });
  // @ts-expect-error a required argument left out
  void callCommand('rename_item', { oldPath: '/a' });
  // @ts-expect-error arguments for a command that takes none
  void callCommand('list_volumes', { path: '/' });
  // @ts-expect-error a name that is not a command
  void callCommand('list_directories', { path: '/' });
  // @ts-expect-error a task id that is not a number
  void callCommand('cancel_task', { taskId: '7' });
  // @ts-expect-error an event that does not exist
  void listenEvent('index-progres', () => {});
  // @ts-expect-error a payload field the event does not carry
  void listenEvent('classify-progress', (p) => p.task_id);
}

describe('command map', () => {
  it('names exactly the commands of the back end', () => {
    expect(Object.keys(ALL_COMMANDS).sort()).toEqual(backEndCommandNames());
    expect(Object.keys(ALL_COMMANDS)).toHaveLength(58);
  });

  it('types answers and optional arguments', () => {
    expectTypeOf<AnswerOf<'list_directory'>>().toEqualTypeOf<FileEntry[]>();
    expectTypeOf<AnswerOf<'get_os_locale'>>().toEqualTypeOf<string | null>();
    expectTypeOf(callCommand<'get_file_icon'>).toBeCallableWith('get_file_icon', { path: '/a' });
    expectTypeOf(callCommand<'get_file_icon'>).toBeCallableWith('get_file_icon', { path: '/a', size: null });
    expectTypeOf(callCommand<'list_volumes'>).toBeCallableWith('list_volumes');
  });
});

describe('event map', () => {
  it('lists the nine events once each', () => {
    const names: EventName[] = Object.values(EVENTS);
    expect(new Set(names).size).toBe(9);
    expectTypeOf<(typeof EVENTS)[keyof typeof EVENTS]>().toEqualTypeOf<EventName>();
    expectTypeOf<PayloadOf<'kind-files-partial'>['entries']>().toEqualTypeOf<FileEntry[]>();
  });
});
