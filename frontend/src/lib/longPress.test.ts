// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LONG_PRESS_MS, OWN_CLICK_MS, longPressFired, longPressHandlers } from './longPress';

const touch = (x: number, y: number) => ({ touches: [{ clientX: x, clientY: y }] }) as never;

/** A button in the page that counts its clicks; the test removes it. */
function clickableButton() {
  const onClick = vi.fn();
  const button = document.createElement('button');
  button.addEventListener('click', onClick);
  document.body.appendChild(button);
  return { button, onClick };
}

describe('longPressHandlers', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    // leave no fired press behind for the next test
    document.body.click();
  });

  it('calls back with the start point after 500 ms and vibrates 10 ms', () => {
    const vibrate = vi.fn();
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    const cb = vi.fn();
    const h = longPressHandlers(cb);
    h.onTouchStart(touch(40, 60));
    vi.advanceTimersByTime(LONG_PRESS_MS - 1);
    expect(cb).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(cb).toHaveBeenCalledWith({ x: 40, y: 60 });
    expect(vibrate).toHaveBeenCalledWith(10);
    delete (navigator as { vibrate?: unknown }).vibrate;
  });

  it.each([
    ['10 px right', 10, 0, true],
    ['10 px up', 0, -10, true],
    ['11 px right', 11, 0, false],
    ['11 px down', 0, 11, false],
    ['11 px left and up', -11, -11, false],
  ])('a move of %s fires: %s', (_l, dx, dy, fires) => {
    const cb = vi.fn();
    const h = longPressHandlers(cb);
    h.onTouchStart(touch(100, 100));
    vi.advanceTimersByTime(200);
    h.onTouchMove(touch(100 + dx, 100 + dy));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(cb).toHaveBeenCalledTimes(fires ? 1 : 0);
  });

  it('touch end before 500 ms cancels', () => {
    const cb = vi.fn();
    const h = longPressHandlers(cb);
    h.onTouchStart(touch(1, 1));
    vi.advanceTimersByTime(499);
    h.onTouchEnd();
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(cb).not.toHaveBeenCalled();
  });

  it('one press at a time: a new touch start cancels the earlier pending one', () => {
    const first = vi.fn();
    const second = vi.fn();
    longPressHandlers(first).onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(300);
    longPressHandlers(second).onTouchStart(touch(5, 5));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith({ x: 5, y: 5 });
  });

  it('a long press that ends without a click leaves the next tap alone', () => {
    const { button, onClick } = clickableButton();
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    h.onTouchEnd();
    button.dispatchEvent(new Event('touchstart', { bubbles: true }));
    button.click();
    expect(onClick).toHaveBeenCalledOnce();
    button.remove();
  });

  it('swallows the one click that follows a fired press', () => {
    const { button, onClick } = clickableButton();
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(longPressFired()).toBe(true);
    button.click();
    expect(onClick).not.toHaveBeenCalled();
    expect(longPressFired()).toBe(false);
    button.click();
    expect(onClick).toHaveBeenCalledOnce();
    button.remove();
  });

  /** An event of `type` from a pointer of `kind`, as a browser with pointer events sends it. */
  const fromPointer = (type: string, kind: string) =>
    Object.assign(new MouseEvent(type, { bubbles: true, detail: 1 }), { pointerType: kind });

  it.each([
    ['a mouse press and its click', (b: HTMLElement) => [b.dispatchEvent(fromPointer('pointerdown', 'mouse')), b.click()]],
    ['a pen press and its click', (b: HTMLElement) => [b.dispatchEvent(fromPointer('pointerdown', 'pen')), b.click()]],
    ['a click that says it came from a mouse', (b: HTMLElement) => b.dispatchEvent(fromPointer('click', 'mouse'))],
    [
      'Enter on a focused button',
      (b: HTMLElement) => [b.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })), b.click()],
    ],
  ])('after the sheet opened, %s reaches the page', (_name, act) => {
    const { button, onClick } = clickableButton();
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    h.onTouchEnd();
    act(button);
    expect(onClick).toHaveBeenCalledOnce();
    button.remove();
  });

  it('the touch click that ends the long press is still dropped', () => {
    const { button, onClick } = clickableButton();
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    h.onTouchEnd();
    button.dispatchEvent(fromPointer('click', 'touch'));
    expect(onClick).not.toHaveBeenCalled();
    button.remove();
  });

  /** The touch's end at (x, y), as the browser reports it to the page. */
  const touchEnd = (x: number, y: number) => {
    const end = new Event('touchend', { bubbles: true });
    Object.defineProperty(end, 'changedTouches', { value: [{ clientX: x, clientY: y }] });
    document.body.dispatchEvent(end);
  };
  const clickAt = (x: number, y: number, kind?: string) =>
    Object.assign(new MouseEvent('click', { bubbles: true, clientX: x, clientY: y }), kind ? { pointerType: kind } : {});
  /** A long press that starts at `from`, fires and ends at (120, 300). */
  const longPressEndingAt120x300 = (from: [number, number]) => {
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(...from));
    vi.advanceTimersByTime(LONG_PRESS_MS);
    touchEnd(120, 300);
    h.onTouchEnd();
  };

  it.each([
    ['el.click()', true, (b: HTMLElement) => b.click()],
    ['a dispatched MouseEvent click', true, (b: HTMLElement) => b.dispatchEvent(new MouseEvent('click', { bubbles: true }))],
    ['a click without a pointer kind away from the touch', true, (b: HTMLElement) => b.dispatchEvent(clickAt(60, 700))],
    ['a touch click 40 px from where the touch ended', true, (b: HTMLElement) => b.dispatchEvent(clickAt(160, 300, 'touch'))],
    ['the touch click where the touch ended', false, (b: HTMLElement) => b.dispatchEvent(clickAt(122, 298, 'touch'))],
    ['a click without a pointer kind where the touch ended', false, (b: HTMLElement) => b.dispatchEvent(clickAt(120, 300))],
  ])('after a long press ending at (120, 300) opened the sheet, %s reaches the page: %s', (_name, reaches, act) => {
    const { button, onClick } = clickableButton();
    longPressEndingAt120x300([118, 302]);
    act(button);
    expect(onClick).toHaveBeenCalledTimes(reaches ? 1 : 0);
    button.remove();
  });

  it('the touch click where the touch ended reaches the page once its moment has passed', () => {
    const { button, onClick } = clickableButton();
    longPressEndingAt120x300([120, 300]);
    vi.advanceTimersByTime(OWN_CLICK_MS + 1);
    button.dispatchEvent(clickAt(120, 300, 'touch'));
    expect(onClick).toHaveBeenCalledOnce();
    button.remove();
  });

  it('does not swallow a click after a short tap', () => {
    const { button, onClick } = clickableButton();
    const h = longPressHandlers(() => {});
    h.onTouchStart(touch(0, 0));
    vi.advanceTimersByTime(100);
    h.onTouchEnd();
    button.click();
    expect(onClick).toHaveBeenCalledOnce();
    button.remove();
  });
});
