export const DEFAULT_BATCH_INTERVAL_MS = 200;

export interface Batcher<T> {
  push(items: readonly T[]): void;
  flush(): void;
}

/**
 * Collects streamed items and hands them to `deliver` at most once per interval,
 * in arrival order. `flush` delivers what is buffered at once and cancels the timer.
 */
export function createBatcher<T>(deliver: (items: T[]) => void, intervalMs: number = DEFAULT_BATCH_INTERVAL_MS): Batcher<T> {
  let buffer: T[] = [];
  let timer: ReturnType<typeof setTimeout> | null = null;

  function flush(): void {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    if (buffer.length === 0) return;
    const batch = buffer;
    buffer = [];
    deliver(batch);
  }

  function push(items: readonly T[]): void {
    for (const item of items) buffer.push(item);
    if (timer === null) timer = setTimeout(flush, intervalMs);
  }

  return { push, flush };
}
