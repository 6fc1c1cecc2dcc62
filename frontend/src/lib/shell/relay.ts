import { errorText } from './client';
import type { IpcSink, Transport } from './types';

/** What the relay answers on POST /ipc. */
export interface RelayAnswer {
  ok?: unknown;
  err?: string;
}

export interface RelayEnv {
  fetch: typeof fetch;
  EventSource?: typeof EventSource;
  /** Base URL of the relay, ending in "/". */
  base: string;
}

export function relayAssetUrl(base: string, path: string): string {
  return base + 'asset/' + encodeURIComponent(path);
}

/**
 * Transport for browser tests: the page is served by the loopback relay, which
 * forwards requests to the headless back end. Requests are POSTed to /ipc and
 * answered in the response; events arrive as server-sent events on /events,
 * each `data` line a JSON object {event, payload}.
 */
export function createRelayTransport(env: RelayEnv, sink: IpcSink): Transport {
  let ready: Promise<void> | null = null;

  function connect(): Promise<void> {
    if (ready) return ready;
    ready = new Promise<void>((resolve, reject) => {
      const ES = env.EventSource;
      if (!ES) {
        reject('server-sent events unavailable');
        return;
      }
      const source = new ES(env.base + 'events');
      source.onopen = () => resolve();
      source.onmessage = (msg: MessageEvent) => {
        try {
          const data = JSON.parse(String(msg.data)) as { event?: unknown; payload?: unknown };
          if (typeof data.event === 'string') sink.emit(data.event, data.payload ?? null);
        } catch (e) {
          console.error('[relay] bad event:', e);
        }
      };
      source.onerror = () => {
        // EventSource reconnects by itself; only a first connection that fails is an error.
        if (source.readyState === 2) {
          ready = null;
          reject('event stream closed');
        }
      };
    });
    return ready;
  }

  return {
    kind: 'relay',
    post(request) {
      env
        .fetch(env.base + 'ipc', {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(request),
        })
        .then(async (res) => {
          const answer = (await res.json()) as RelayAnswer;
          if (answer && 'err' in answer) sink.resolve(request.id, false, answer.err);
          else sink.resolve(request.id, true, answer?.ok ?? null);
        })
        .catch((e) => sink.resolve(request.id, false, errorText(e)));
    },
    eventsReady: connect,
    assetUrl: (path) => relayAssetUrl(env.base, path),
  };
}
