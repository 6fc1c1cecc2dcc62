import {
  PLUGIN,
  type CommandArgs,
  type EventHandler,
  type IpcSink,
  type ShellApi,
  type ShellKind,
  type Transport,
  type UnlistenFn,
} from './types';

interface Pending {
  resolve(value: unknown): void;
  reject(error: string): void;
}

interface Subscription {
  handlers: Set<{ fn: EventHandler<unknown> }>;
  /** Settles when the shell has acknowledged `plugin:event|listen`. */
  ready: Promise<void>;
}

/** Error texts cross the bridge as strings; anything else is made into one. */
export function errorText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  if (value === undefined || value === null) return 'unknown error';
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

/**
 * Request/answer matching and event dispatch, independent of how messages travel.
 * Ids are numbers unique for the life of the client; each answer settles its call once.
 */
export class IpcClient implements IpcSink {
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly subs = new Map<string, Subscription>();
  private transport: Transport | null = null;

  attach(transport: Transport): void {
    this.transport = transport;
  }

  get kind(): ShellKind {
    return this.transport?.kind ?? 'none';
  }

  invoke<T = unknown>(cmd: string, args: CommandArgs = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
      try {
        if (!this.transport) throw new Error('IPC bridge unavailable');
        this.transport.post({ id, cmd, args });
      } catch (e) {
        this.pending.delete(id);
        reject(errorText(e));
      }
    });
  }

  resolve(id: number, ok: boolean, value: unknown): void {
    const p = this.pending.get(id);
    if (!p) return; // unknown or already answered
    this.pending.delete(id);
    if (ok) p.resolve(value === undefined ? null : value);
    else p.reject(errorText(value));
  }

  emit(event: string, payload: unknown): void {
    const sub = this.subs.get(event);
    if (!sub) return;
    for (const h of [...sub.handlers]) {
      try {
        h.fn(payload);
      } catch (e) {
        console.error(`[event] handler of ${event} failed:`, e);
      }
    }
  }

  async listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
    let sub = this.subs.get(event);
    if (!sub) {
      const created: Subscription = { handlers: new Set(), ready: Promise.resolve() };
      created.ready = (async () => {
        await this.transport?.eventsReady();
        await this.invoke(PLUGIN.eventListen, { event });
      })();
      // A refused subscription is forgotten, so that a later listen asks again.
      created.ready.catch(() => {
        if (this.subs.get(event) === created) this.subs.delete(event);
      });
      this.subs.set(event, created);
      sub = created;
    }
    const entry = { fn: handler as EventHandler<unknown> };
    sub.handlers.add(entry);
    try {
      await sub.ready;
    } catch (e) {
      sub.handlers.delete(entry);
      throw e;
    }
    const owner = sub;
    let done = false;
    return () => {
      if (done) return;
      done = true;
      owner.handlers.delete(entry);
      if (owner.handlers.size === 0 && this.subs.get(event) === owner) {
        this.subs.delete(event);
        this.invoke(PLUGIN.eventUnlisten, { event }).catch(() => {});
      }
    };
  }

  /** Number of calls still waiting for an answer. */
  get pendingCount(): number {
    return this.pending.size;
  }
}

/** The page-facing API over a client and its transport. */
export function makeShellApi(client: IpcClient, transport: Transport): ShellApi {
  client.attach(transport);
  const unit = (p: Promise<unknown>) => p.then(() => undefined);
  return {
    kind: transport.kind,
    invoke: (cmd, args) => client.invoke(cmd, args ?? {}),
    listen: (event, handler) => client.listen(event, handler),
    convertFileSrc: (path) => transport.assetUrl(path),
    window: {
      show: () => unit(client.invoke(PLUGIN.windowShow, {})),
      setTitle: (title) => unit(client.invoke(PLUGIN.windowSetTitle, { title })),
    },
    dialog: {
      async openFolder(options) {
        const args: CommandArgs = { directory: true, multiple: false };
        if (options?.title !== undefined) args.title = options.title;
        const chosen = await client.invoke<unknown>(PLUGIN.dialogOpen, args);
        if (typeof chosen === 'string' && chosen !== '') return chosen;
        if (Array.isArray(chosen) && typeof chosen[0] === 'string') return chosen[0];
        return null;
      },
    },
    opener: {
      openPath: (path) => unit(client.invoke(PLUGIN.openPath, { path })),
      openUrl: (url) => unit(client.invoke(PLUGIN.openUrl, { url })),
    },
    process: {
      restart: () => unit(client.invoke(PLUGIN.restart, {})),
    },
  };
}
