import { getShell, type CommandArgs, type EventHandler, type UnlistenFn } from './shell';

/** Calls a back-end command; rejects with the command's error text. */
export function callCommand<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  return getShell().invoke<T>(name, args);
}

/** Subscribes to a back-end event; resolves with the unsubscribe operation. */
export function listenEvent<T = unknown>(name: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  return getShell().listen<T>(name, handler);
}

/** URL of the local-file protocol for `path` (thumbnails and previews). */
export function assetUrl(path: string): string {
  return getShell().convertFileSrc(path);
}

/** True when a native side answers the page (the desktop shell or the test relay). */
export function inShell(): boolean {
  return getShell().kind !== 'none';
}

export function showWindow(): Promise<void> {
  return getShell().window.show();
}

export function setWindowTitle(title: string): Promise<void> {
  return getShell().window.setTitle(title);
}

/** Native picker for one folder; null when cancelled. */
export function pickFolder(title?: string): Promise<string | null> {
  return getShell().dialog.openFolder(title === undefined ? {} : { title });
}

export function openPathInSystem(path: string): Promise<void> {
  return getShell().opener.openPath(path);
}

export function openUrl(url: string): Promise<void> {
  return getShell().opener.openUrl(url);
}

export function relaunchApp(): Promise<void> {
  return getShell().process.relaunch();
}
