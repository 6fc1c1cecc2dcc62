import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import ts from 'typescript';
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

/** The back end's sources of its command table. */
function tableSources(): string[] {
  const root = join(__dirname, '../../../../src');
  const texts: string[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.cpp')) texts.push(readFileSync(path, 'utf8'));
    }
  };
  walk(root);
  return texts;
}

/** Argument keys by command: "key" when required, "key?" when it may be left out. */
type ArgKeys = Record<string, string[]>;

const ROW = /\{"([a-z][a-z0-9_]*)",\s*Runs::/g;

/** The back end's table: each row's name and its `arg<Type>("key")` bindings (a `std::optional` type may be left out). */
function backEndArgKeys(): ArgKeys {
  const table: ArgKeys = {};
  for (const text of tableSources()) {
    const rows = [...text.matchAll(ROW)];
    rows.forEach((row, i) => {
      const body = text.slice(row.index, rows[i + 1]?.index ?? text.length);
      const keys = [...body.matchAll(/\barg<([\w:<>]+)>\("(\w+)"\)/g)].map(([, type, key]) =>
        /^(Opt|std::optional<)/.test(type) ? `${key}?` : key,
      );
      table[row[1]] = keys.sort();
    });
  }
  return table;
}

/** The typed map's argument keys, read by the compiler from `commands.ts`. */
function pageArgKeys(): ArgKeys {
  const file = join(__dirname, 'commands.ts');
  const program = ts.createProgram([file], { strict: true, noEmit: true, skipLibCheck: true, types: [], lib: ['lib.es5.d.ts'] });
  const checker = program.getTypeChecker();
  const map = program.getSourceFile(file)!.statements.find((s) => ts.isInterfaceDeclaration(s) && s.name.text === 'CommandMap')!;
  const table: ArgKeys = {};
  for (const command of checker.getTypeAtLocation(map).getProperties()) {
    const args = checker.getTypeOfSymbolAtLocation(checker.getTypeOfSymbolAtLocation(command, map).getProperty('args')!, map);
    table[command.name] = args
      .getProperties()
      .map((key) => (key.flags & ts.SymbolFlags.Optional ? `${key.name}?` : key.name))
      .sort();
  }
  return table;
}

/** What differs between two tables, one line per command. */
function argKeyDifferences(page: ArgKeys, backEnd: ArgKeys): string[] {
  const names = [...new Set([...Object.keys(page), ...Object.keys(backEnd)])].sort();
  return names
    .filter((name) => (page[name] ?? []).join() !== (backEnd[name] ?? []).join())
    .map((name) => `${name}: page ${page[name]?.join(', ') ?? '(none)'}; back end ${backEnd[name]?.join(', ') ?? '(none)'}`);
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
  const backEnd = backEndArgKeys();

  it('names exactly the commands of the back end', () => {
    expect(Object.keys(ALL_COMMANDS).sort()).toEqual(Object.keys(backEnd).sort());
    expect(Object.keys(ALL_COMMANDS)).toHaveLength(58);
  });

  it('takes the argument keys of the back end, each required or optional as there', () => {
    expect(argKeyDifferences(pageArgKeys(), backEnd)).toEqual([]);
    expect(backEnd.rename_item).toEqual(['newName', 'oldPath']);
    expect(backEnd.search_files).toEqual(['options', 'root', 'scope?', 'searchId?']);
  }, 60_000); // the compiler reads the map's sources

  it.each([
    ['a wrong key', { list_directory: ['dir'] }, 'list_directory: page dir; back end path'],
    ['a missing key', { rename_item: ['oldPath'] }, 'rename_item: page oldPath; back end newName, oldPath'],
    [
      'an optional key made required',
      { semantic_search: ['maxResults', 'query'] },
      'semantic_search: page maxResults, query; back end maxResults?, query',
    ],
  ])('reports %s', (_what, planted, line) => {
    expect(argKeyDifferences({ ...backEnd, ...planted }, backEnd)).toEqual([line]);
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
