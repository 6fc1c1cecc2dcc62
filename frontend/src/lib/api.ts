import {
  getShell,
  WINDOW_FILE_DRAG,
  type AnswerOf,
  type ArgsParam,
  type CommandName,
  type EventName,
  type PayloadOf,
  type UnlistenFn,
  type WindowFileDragPayload,
} from './shell';

/**
 * Calls a back-end command with its arguments as the command map declares them;
 * rejects with the command's error text.
 */
export function callCommand<K extends CommandName>(name: K, ...args: ArgsParam<K>): Promise<AnswerOf<K>> {
  return getShell().invoke<AnswerOf<K>>(name, args[0] ?? {});
}

/** Subscribes to a back-end event; resolves with the unsubscribe operation. */
export function listenEvent<E extends EventName>(name: E, handler: (payload: PayloadOf<E>) => void): Promise<UnlistenFn> {
  return getShell().listen<PayloadOf<E>>(name, handler);
}
/** Follows files dragged onto the desktop window from another program; none elsewhere. */
export function listenWindowFileDrag(handler: (payload: WindowFileDragPayload) => void): Promise<UnlistenFn> | null {
  if (getShell().kind !== 'webkit') return null;
  return getShell().listen<WindowFileDragPayload>(WINDOW_FILE_DRAG, handler);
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

export function restartApp(): Promise<void> {
  return getShell().process.restart();
}
