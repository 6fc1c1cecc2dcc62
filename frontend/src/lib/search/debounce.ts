/** One pending call at a time: scheduling again replaces the pending one. */
export interface Debouncer {
  schedule(fn: () => void, delayMs: number): void;
  cancel(): void;
  readonly pending: boolean;
}

export const NAME_SEARCH_DELAY_MS = 500;
export const SEMANTIC_SEARCH_DELAY_MS = 700;

export function createDebouncer(): Debouncer {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    schedule(fn, delayMs) {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        fn();
      }, delayMs);
    },
    cancel,
    get pending() {
      return timer !== null;
    },
  };
}
