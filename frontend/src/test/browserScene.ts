import { createAppStore } from '../lib/state/appStore';
import { setShell } from '../lib/shell';
import type { FileEntry } from '../lib/types';
import { createFakeBridge, type Handler } from './fakeBridge';

/** What the file browser's tests start from: a fake back end and a store in /home/u. */

export const entry = (path: string, is_dir = false, kind = 'text'): FileEntry => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  is_dir,
  size: 1,
  modified: 1,
  kind: is_dir ? 'folder' : kind,
});

export function setup(handlers: Record<string, Handler>, patch: Parameters<typeof createAppStore>[0] = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], ...handlers });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/home/u', ...patch });
  return { bridge, store };
}

export const args = (bridge: ReturnType<typeof createFakeBridge>, cmd: string) => bridge.commands(cmd).map((c) => c.args);
