import { IpcClient, errorText, makeShellApi, PLUGIN, type IpcRequest, type ShellApi, type Transport } from '../lib/shell';

export type Handler = (args: Record<string, unknown>) => unknown;

/** A native side in memory: answers each request from `handlers`, records every request. */
export function createFakeBridge(handlers: Record<string, Handler> = {}) {
  const client = new IpcClient();
  const calls: IpcRequest[] = [];
  const transport: Transport = {
    kind: 'webkit',
    post(req) {
      calls.push(req);
      queueMicrotask(async () => {
        if (req.cmd === PLUGIN.eventListen || req.cmd === PLUGIN.eventUnlisten) {
          client.resolve(req.id, true, null);
          return;
        }
        const h = handlers[req.cmd];
        if (!h) {
          client.resolve(req.id, false, `unknown command ${req.cmd}`);
          return;
        }
        try {
          client.resolve(req.id, true, await h(req.args));
        } catch (e) {
          client.resolve(req.id, false, errorText(e));
        }
      });
    },
    eventsReady: () => Promise.resolve(),
    assetUrl: (p) => 'asset://localhost/' + encodeURIComponent(p),
  };
  const shell: ShellApi = makeShellApi(client, transport);
  return {
    shell,
    calls,
    emit: (event: string, payload: unknown) => client.emit(event, payload),
    commands: (cmd: string) => calls.filter((c) => c.cmd === cmd),
  };
}

/** A promise with its settle functions, to control when an answer arrives. */
export function deferred<T = unknown>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets queued microtasks and promise chains run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
