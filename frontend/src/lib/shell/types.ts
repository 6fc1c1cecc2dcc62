export type ShellKind = 'webkit' | 'relay' | 'none';

export type UnlistenFn = () => void;
export type EventHandler<T = unknown> = (payload: T) => void;
export type CommandArgs = Record<string, unknown>;

/** One request as it crosses the bridge. */
export interface IpcRequest {
  id: number;
  cmd: string;
  args: CommandArgs;
}

/** Where answers and events from the native side are handed in. */
export interface IpcSink {
  resolve(id: number, ok: boolean, value: unknown): void;
  emit(event: string, payload: unknown): void;
}

/**
 * Carries requests to the native side. Answers come back through the sink the
 * transport was made with, never as a return value.
 */
export interface Transport {
  readonly kind: ShellKind;
  /** Sends one request; may throw when the bridge is gone (the call then fails). */
  post(request: IpcRequest): void;
  /** Resolves once events sent from now on will reach the sink. */
  eventsReady(): Promise<void>;
  /** URL under which the page may load the local file `path`. */
  assetUrl(path: string): string;
}

export interface FolderDialogOptions {
  title?: string;
}

/** Everything the page may ask of the native side. */
export interface ShellApi {
  readonly kind: ShellKind;
  invoke<T = unknown>(cmd: string, args?: CommandArgs): Promise<T>;
  /** Subscribes `handler` to `event`; resolves once the shell has the subscription. */
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn>;
  convertFileSrc(path: string): string;
  window: {
    show(): Promise<void>;
    setTitle(title: string): Promise<void>;
  };
  dialog: {
    /** Native picker for one folder; null when the user cancels. */
    openFolder(options?: FolderDialogOptions): Promise<string | null>;
  };
  opener: {
    openPath(path: string): Promise<void>;
    openUrl(url: string): Promise<void>;
  };
  process: {
    /** Starts the application anew (after an installed update). */
    restart(): Promise<void>;
  };
}

/** Names of the shell's own plugin commands. */
export const PLUGIN = {
  windowShow: 'plugin:window|show',
  windowSetTitle: 'plugin:window|set_title',
  dialogOpen: 'plugin:dialog|open',
  openPath: 'plugin:opener|open_path',
  openUrl: 'plugin:opener|open_url',
  restart: 'plugin:process|restart',
  updaterCheck: 'plugin:updater|check',
  updaterDownloadAndInstall: 'plugin:updater|download_and_install',
  eventListen: 'plugin:event|listen',
  eventUnlisten: 'plugin:event|unlisten',
} as const;
