import type { IpcSink, Transport } from './types';

/** What the desktop shell puts on the page's window. */
export interface WebkitWindow {
  webkit?: { messageHandlers?: { ipc?: { postMessage(message: string): void } } };
  __SORVANTA_IPC__?: IpcSink;
}

export const ASSET_ORIGIN = 'asset://localhost/';

export function webkitAssetUrl(path: string): string {
  return ASSET_ORIGIN + encodeURIComponent(path);
}

export function hasWebkitBridge(win: WebkitWindow): boolean {
  return typeof win.webkit?.messageHandlers?.ipc?.postMessage === 'function';
}

/**
 * The desktop bridge. Requests go out as JSON text through the `ipc` script message
 * handler; the shell answers by calling `__SORVANTA_IPC__.resolve(id, ok, value)` and
 * delivers events by `__SORVANTA_IPC__.emit(name, payload)`.
 */
export function createWebkitTransport(win: WebkitWindow, sink: IpcSink): Transport {
  win.__SORVANTA_IPC__ = {
    resolve: (id, ok, value) => sink.resolve(Number(id), Boolean(ok), value),
    emit: (name, payload) => sink.emit(String(name), payload),
  };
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
