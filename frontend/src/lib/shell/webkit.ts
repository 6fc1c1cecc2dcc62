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

/**
 * Hands each message of `batch` to `receiver`: `{id, ok, value}` to `resolve`, `{event,
 * payload}` to `emit`, in order. A message that fails is logged and the rest still go.
 */
export function deliverBatch(receiver: IpcSink, batch: string): void {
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
      else if (m && 'id' in m) receiver.resolve(Number(m.id), Boolean(m.ok), m.value);
    } catch (e) {
      console.error('[ipc] message failed:', e);
    }
  }
}

/**
 * The desktop bridge. Requests go out as JSON text through the `ipc` script message
 * handler; the shell hands answers and events back in batches through
 * `__SORVANTA_IPC__.deliver(text)`, one JSON text the page parses.
 */
export function createWebkitTransport(win: WebkitWindow, sink: IpcSink): Transport {
  const receiver: WebkitReceiver = {
    resolve: (id, ok, value) => sink.resolve(Number(id), Boolean(ok), value),
    emit: (name, payload) => sink.emit(String(name), payload),
    // Through the window's receiver, so that what replaces its resolve or emit sees each message.
    deliver: (batch) => deliverBatch(win.__SORVANTA_IPC__ ?? receiver, String(batch)),
  };
  win.__SORVANTA_IPC__ = receiver;
  return {
    kind: 'webkit',
    post(request) {
      const ipc = win.webkit?.messageHandlers?.ipc;
      if (!ipc) throw new Error('IPC bridge unavailable');
      ipc.postMessage(JSON.stringify(request));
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
