import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBatcher, DEFAULT_BATCH_INTERVAL_MS } from './batcher';

describe('createBatcher', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('delivers everything pushed within one interval in one call, in order', () => {
    const deliver = vi.fn();
    const b = createBatcher<number>(deliver);
    b.push([1, 2]);
    vi.advanceTimersByTime(DEFAULT_BATCH_INTERVAL_MS - 1);
    b.push([3]);
    expect(deliver).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(deliver.mock.calls).toEqual([[[1, 2, 3]]]);
  });

  it('times the interval from the first push, not the latest', () => {
    const deliver = vi.fn();
    const b = createBatcher<string>(deliver, 100);
    b.push(['a']);
    vi.advanceTimersByTime(60);
    b.push(['b']);
    vi.advanceTimersByTime(40);
    expect(deliver.mock.calls).toEqual([[['a', 'b']]]);
  });

  it('starts a fresh buffer and timer after each delivery', () => {
    const deliver = vi.fn();
    const b = createBatcher<number>(deliver, 50);
    b.push([1]);
    vi.advanceTimersByTime(50);
    b.push([2]);
    vi.advanceTimersByTime(49);
    expect(deliver.mock.calls).toEqual([[[1]]]);
    vi.advanceTimersByTime(1);
    expect(deliver.mock.calls).toEqual([[[1]], [[2]]]);
  });

  it('flush delivers at once and cancels the pending timer', () => {
    const deliver = vi.fn();
    const b = createBatcher<number>(deliver);
    b.push([7, 8]);
    b.flush();
    expect(deliver.mock.calls).toEqual([[[7, 8]]]);
    vi.advanceTimersByTime(10 * DEFAULT_BATCH_INTERVAL_MS);
    expect(deliver).toHaveBeenCalledOnce();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('never delivers an empty batch', () => {
    const deliver = vi.fn();
    const b = createBatcher<number>(deliver);
    b.flush();
    b.push([]);
    vi.advanceTimersByTime(DEFAULT_BATCH_INTERVAL_MS);
    b.flush();
    expect(deliver).not.toHaveBeenCalled();
  });

  it('hands over a new array each time, so the receiver may keep it', () => {
    const batches: number[][] = [];
    const b = createBatcher<number>((items) => batches.push(items));
    b.push([1]);
    b.flush();
    b.push([2]);
    b.flush();
    expect(batches).toEqual([[1], [2]]);
    expect(batches[0]).not.toBe(batches[1]);
  });
});
