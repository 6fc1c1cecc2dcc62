import { createAppStore, type AppStore } from '../lib/state/appStore';
import { setShell } from '../lib/shell';
import type { FileEntry, TrashEntry } from '../lib/types';
import { createFakeBridge, type Handler } from './fakeBridge';

/** What the file operations' tests start from: a fake back end and a store in /home/u/docs. */

export const file = (name: string, kind = 'document'): FileEntry => ({
  name,
  path: `/elsewhere/${name}`,
  is_dir: false,
  size: 1,
  modified: 0,
  kind,
});

/** An entry of the trash, deleted from /home/u. */
export const trashed: TrashEntry = {
  name: 'a.txt',
  original_path: '/home/u/a.txt',
  trash_path: '/t/a.txt',
  deleted_at: 0,
  size: 1,
  is_dir: false,
};

/** A store listing /home/u/docs, with `handlers` for the back end (every listing empty unless given). */
export function setup(handlers: Record<string, Handler>, state: Parameters<typeof createAppStore>[0] = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ...handlers });
  setShell(bridge.shell);
  const store: AppStore = createAppStore({ currentPath: '/home/u/docs', ...state });
  return { bridge, store };
}

export const argsOf = (bridge: ReturnType<typeof createFakeBridge>, cmd: string) => bridge.commands(cmd).map((c) => c.args);

/** A handler that fails with `text`. */
export const fail = (text: string) => () => {
  throw new Error(text);
};
