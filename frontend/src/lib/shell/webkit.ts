import type { FileEntry } from '../types';
import type { IpcSink, Transport } from './types';

/** Where the desktop shell hands its batches of answers and events. */
export interface WebkitReceiver extends IpcSink {
  /** One batch: the JSON text of an array of messages, handed on in order. */
  deliver(batch: string): void;
}

/** What the desktop shell puts on the page's window. */
export interface WebkitWindow {
  webkit?: { messageHandlers?: { ipc?: { postMessage(message: string): void } } };
  __SORVANTA_IPC__?: WebkitReceiver;
}

export const ASSET_ORIGIN = 'asset://localhost/';

export function webkitAssetUrl(path: string): string {
  return ASSET_ORIGIN + encodeURIComponent(path);
}

export function hasWebkitBridge(win: WebkitWindow): boolean {
  return typeof win.webkit?.messageHandlers?.ipc?.postMessage === 'function';
}

/** Commands whose answer the shell can send in columns, which the page rebuilds into records. */
const IN_COLUMNS = new Set(['list_directory']);

/**
 * The entries of a listing sent in columns: `{folder, rows, kinds}`, five values a row (name,
 * is_dir as 0 or 1, size, modified, index into `kinds`), each path the folder and the name.
 * Anything else is returned as it is (a shell that answered records).
 */
export function entriesFromColumns(value: unknown): unknown {
  const v = value as { folder?: unknown; rows?: unknown; kinds?: unknown } | null;
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return value;
  const { folder, rows, kinds } = v;
  if (typeof folder !== 'string' || !Array.isArray(rows) || !Array.isArray(kinds)) return value;
  const entries = new Array<FileEntry>(Math.floor(rows.length / 5));
  for (let i = 0, at = 0; i < entries.length; i++, at += 5) {
    const name = rows[at] as string;
    entries[i] = {
      name,
      path: folder + name,
      is_dir: rows[at + 1] === 1,
      size: rows[at + 2] as number,
      modified: rows[at + 3] as number,
      kind: kinds[rows[at + 4] as number] as string,
    };
  }
  return entries;
}

/**
 * Hands each message of `batch` to `receiver`: `{id, ok, value}` to `resolve`, `{event,
 * payload}` to `emit`, in order. A message that fails is logged and the rest still go. The
 * answers to the ids in `inColumns` are rebuilt from columns first (and their ids let go).
 */
export function deliverBatch(receiver: IpcSink, batch: string, inColumns?: Set<number>): void {
  let messages: unknown;
  try {
    messages = JSON.parse(batch);
  } catch (e) {
    console.error('[ipc] unreadable batch:', e);
    return;
  }
  if (!Array.isArray(messages)) return;
  for (const m of messages as Record<string, unknown>[]) {
    try {
      if (typeof m?.event === 'string') receiver.emit(m.event, m.payload ?? null);
      else if (m && 'id' in m) {
        const id = Number(m.id);
        const columns = inColumns?.delete(id) === true && m.ok === true;
        receiver.resolve(id, Boolean(m.ok), columns ? entriesFromColumns(m.value) : m.value);
      }
    } catch (e) {
      console.error('[ipc] message failed:', e);
    }
  }
}

/**
 * The desktop bridge. Requests go out as JSON text through the `ipc` script message
 * handler; the shell hands answers and events back in batches through
 * `__SORVANTA_IPC__.deliver(text)`, one JSON text the page parses. A folder's listing is
 * asked for in columns (`"form": "columns"`): a fraction of the text to hand over and parse,
 * rebuilt into the same entries before its caller sees it.
 */
export function createWebkitTransport(win: WebkitWindow, sink: IpcSink): Transport {
  const inColumns = new Set<number>();
  const receiver: WebkitReceiver = {
    resolve: (id, ok, value) => sink.resolve(Number(id), Boolean(ok), value),
    emit: (name, payload) => sink.emit(String(name), payload),
    // Through the window's receiver, so that what replaces its resolve or emit sees each message.
    deliver: (batch) => deliverBatch(win.__SORVANTA_IPC__ ?? receiver, String(batch), inColumns),
  };
  win.__SORVANTA_IPC__ = receiver;
  return {
    kind: 'webkit',
    post(request) {
      const ipc = win.webkit?.messageHandlers?.ipc;
      if (!ipc) throw new Error('IPC bridge unavailable');
      if (!IN_COLUMNS.has(request.cmd)) {
        ipc.postMessage(JSON.stringify(request));
        return;
      }
      ipc.postMessage(JSON.stringify({ ...request, form: 'columns' }));
      inColumns.add(request.id);
    },
    eventsReady: () => Promise.resolve(),
    assetUrl: webkitAssetUrl,
  };
}

/** No native side at all (the page opened from a file or a bare web server). */
export function createDetachedTransport(): Transport {
  return {
    kind: 'none',
    post() {
      throw new Error('IPC bridge unavailable');
    },
    eventsReady: () => Promise.resolve(),
    assetUrl: webkitAssetUrl,
  };
}
