// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useViewportSize } from './useViewportSize';

function resizeTo(width: number, height: number, event: 'resize' | 'orientationchange' | null = 'resize') {
  Object.defineProperty(window, 'innerWidth', { value: width, configurable: true });
  Object.defineProperty(window, 'innerHeight', { value: height, configurable: true });
  if (event) window.dispatchEvent(new Event(event));
}

describe('useViewportSize', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    resizeTo(1280, 800, null);
  });
  afterEach(() => vi.useRealTimers());

  it('starts from the window size and follows resize and orientation changes', () => {
    const { result } = renderHook(() => useViewportSize());
    expect(result.current).toEqual({ width: 1280, height: 800 });
    act(() => resizeTo(600, 900));
    expect(result.current).toEqual({ width: 600, height: 900 });
    act(() => resizeTo(900, 600, 'orientationchange'));
    expect(result.current).toEqual({ width: 900, height: 600 });
  });

  it('measures once more 250 ms after first use', () => {
    const { result } = renderHook(() => useViewportSize());
    resizeTo(390, 844, null);
    act(() => vi.advanceTimersByTime(249));
    expect(result.current.width).toBe(1280);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toEqual({ width: 390, height: 844 });
  });

  it('stops following the window once unmounted', () => {
    const remove = vi.spyOn(window, 'removeEventListener');
    const { unmount } = renderHook(() => useViewportSize());
    unmount();
    expect(remove.mock.calls.map((c) => c[0]).sort()).toEqual(['orientationchange', 'resize']);
  });
});
