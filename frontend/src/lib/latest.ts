/**
 * "Latest request wins": each request takes a number, and only the one taken last
 * is current. An answer for any other one arrives too late and changes nothing.
 */
export interface LatestRequest {
  /** Takes the next number; every request taken before it stops being current. */
  take(): number;
  isCurrent(id: number): boolean;
  /** The number taken last (0 before the first). */
  readonly last: number;
  /** Makes every request taken so far stale, without starting another. */
  drop(): void;
}

export function latestRequest(): LatestRequest {
  let last = 0;
  return {
    take: () => ++last,
    isCurrent: (id) => id === last,
    get last() {
      return last;
    },
    drop() {
      last += 1;
    },
  };
}
