import { callCommand, listenEvent } from './api';
import { createBatcher, DEFAULT_BATCH_INTERVAL_MS, type Batcher } from './batcher';
import type { LatestRequest } from './latest';
import type { AnswerOf, ArgsOf, ArgsParam, EventName, PayloadOf, StreamingCommand, UnlistenFn } from './shell';

/** One event of a flow with payload `P`. Items are batched; `onPayload` sees each payload unbatched. */
export interface FlowStream<E extends EventName, P = PayloadOf<E>, T = ItemOf<P>> {
  event: E;
  /** Payload key that carries the flow's id. */
  idKey: 'task_id' | 'search_id';
  items?: (payload: P) => readonly T[] | undefined;
  deliver?: (items: T[]) => void;
  onPayload?: (payload: P) => void;
}

/** What the lists of payload `P` hold. */
type ItemOf<P> = { [K in keyof P]: P[K] extends readonly (infer I)[] ? I : never }[keyof P];

/** A stream of any one event, its handlers typed by that event. */
export type AnyFlowStream = { [E in EventName]: FlowStream<E> }[EventName];

export interface FlowOptions<K extends StreamingCommand = StreamingCommand> {
  /** The screen's requests of this kind; the flow takes its id there, and is current while it is the latest. */
  latest: LatestRequest;
  streams: AnyFlowStream[];
  command: K;
  /** Argument key under which the id is sent. */
  idArg: 'taskId' | 'searchId';
  /** The command's arguments but the id. */
  args?: Partial<ArgsOf<K>>;
  intervalMs?: number;
  /** Called when the flow starts, with its id. */
  onStart?: (id: number) => void;
  /** The command's answer, only while the flow is current. */
  onAnswer?: (result: AnswerOf<K>, id: number) => void;
  /** The command's error text, only while the flow is current. */
  onError?: (error: string, id: number) => void;
  /** Last step, always; `current` tells whether the flow is still the screen's. */
  onFinally?: (id: number, current: boolean) => void;
}

/**
 * Runs one streaming flow: takes a fresh id from `latest`, subscribes to the
 * events, calls the command with the id, and delivers batched items only while
 * the id is current. Events carrying another id are dropped.
 */
export async function runStreamingFlow<K extends StreamingCommand>(opts: FlowOptions<K>): Promise<void> {
  const id = opts.latest.take();
  const isCurrent = () => opts.latest.isCurrent(id);
  const interval = opts.intervalMs ?? DEFAULT_BATCH_INTERVAL_MS;
  opts.onStart?.(id);

  const batchers: Batcher<unknown>[] = [];
  const unlisteners: UnlistenFn[] = [];
  const flushAll = () => batchers.forEach((b) => b.flush());

  try {
    // Each stream's handlers take what its own event carries.
    for (const stream of opts.streams as unknown as FlowStream<EventName, unknown, unknown>[]) {
      const batcher = stream.deliver
        ? createBatcher<unknown>((items) => {
            if (isCurrent()) stream.deliver!(items);
          }, interval)
        : null;
      if (batcher) batchers.push(batcher);
      const unlisten = await listenEvent(stream.event, (event) => {
        const payload = event as unknown as Record<string, unknown> | null;
        if (!payload || payload[stream.idKey] !== id || !isCurrent()) return;
        stream.onPayload?.(payload);
        if (batcher && stream.items) {
          const items = stream.items(payload);
          if (items && items.length) batcher.push(items);
        }
      });
      unlisteners.push(unlisten);
    }
    const args = [{ ...opts.args, [opts.idArg]: id }] as ArgsParam<K>;
    const result = await callCommand(opts.command, ...args);
    if (isCurrent()) {
      flushAll();
      opts.onAnswer?.(result, id);
    }
  } catch (e) {
    if (isCurrent()) {
      flushAll();
      opts.onError?.(typeof e === 'string' ? e : String(e), id);
    }
  } finally {
    flushAll();
    unlisteners.forEach((u) => u());
    opts.onFinally?.(id, isCurrent());
  }
}

/** Asks the back end to stop a task; failures are ignored. */
export function cancelTask(taskId: number): void {
  callCommand('cancel_task', { taskId }).catch(() => {});
}

/** Stops the latest flow and makes it stale, so its late events are dropped. */
export function cancelStreamingFlow(latest: LatestRequest): void {
  cancelTask(latest.last);
  latest.drop();
}
