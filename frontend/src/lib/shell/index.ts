import { IpcClient, makeShellApi } from './client';
import { createRelayTransport } from './relay';
import type { ShellApi, Transport } from './types';
import { createDetachedTransport, createWebkitTransport, hasWebkitBridge, type WebkitWindow } from './webkit';

export * from './types';
export * from './commands';
export * from './events';
export { IpcClient, errorText, makeShellApi } from './client';
export { createRelayTransport, relayAssetUrl } from './relay';
export { createWebkitTransport, webkitAssetUrl, hasWebkitBridge } from './webkit';

type HostWindow = WebkitWindow & {
  location: { protocol: string; origin: string };
  fetch?: typeof fetch;
  EventSource?: typeof EventSource;
};

/**
 * Picks the implementation for the page: over http(s) the page was served by the
 * test relay; otherwise the desktop shell's WebKit bridge, when it is there.
 */
export function createShell(win: HostWindow): ShellApi {
  const client = new IpcClient();
  let transport: Transport;
  const protocol = win.location.protocol;
  if ((protocol === 'http:' || protocol === 'https:') && typeof win.fetch === 'function') {
    transport = createRelayTransport({ fetch: win.fetch.bind(win), EventSource: win.EventSource, base: win.location.origin + '/' }, client);
  } else if (hasWebkitBridge(win)) {
    transport = createWebkitTransport(win, client);
  } else {
    transport = createDetachedTransport();
  }
  return makeShellApi(client, transport);
}

let current: ShellApi | null = null;

/** The page's shell, made on first use. */
export function getShell(): ShellApi {
  if (!current) current = createShell(window as unknown as HostWindow);
  return current;
}

/** Replaces the page's shell (component tests). */
export function setShell(shell: ShellApi | null): void {
  current = shell;
}
