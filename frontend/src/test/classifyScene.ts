import { createAppStore, type AppState } from '../lib/state';
import { setShell } from '../lib/shell';
import { createFakeBridge } from './fakeBridge';

/** What the classification's tests start from: a fake back end with empty tags and listings, and a store in /d. */
export function setup(handlers: Record<string, (args: Record<string, unknown>) => unknown> = {}, state: Partial<AppState> = {}) {
  const bridge = createFakeBridge({
    list_directory: () => [],
    ai_get_tag_files: () => ({}),
    ai_get_tags: () => ({}),
    ...handlers,
  });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d', ...state });
  return { bridge, store };
}
