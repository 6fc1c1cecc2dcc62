import type { TouchEvent as ReactTouchEvent } from 'react';

export const LONG_PRESS_MS = 500;
export const LONG_PRESS_SLOP_PX = 10;

export interface TouchPoint {
  x: number;
  y: number;
}

/** How long after its touch ends (or after it fired) the long press's own click may come. */
export const OWN_CLICK_MS = 800;

/**
 * One long press at a time in the whole page: where its touch started and ended, and when it
 * fired or ended (milliseconds of `Date.now`).
 */
const press: {
  timer: ReturnType<typeof setTimeout> | null;
  start: TouchPoint | null;
  end: TouchPoint | null;
  at: number;
  fired: boolean;
} = {
  timer: null,
  start: null,
  end: null,
  at: 0,
  fired: false,
};

function cancelPending(): void {
  if (press.timer !== null) {
    clearTimeout(press.timer);
    press.timer = null;
  }
}

let clickGuardInstalled = false;

/** The kind of pointer behind an event, where the browser tells it ("mouse", "pen", "touch"). */
function pointerKind(e: Event): string {
  return (e as Partial<PointerEvent>).pointerType ?? '';
}

/** Input that is not the fired touch: a mouse or pen press, or a key. */
function isOtherInput(e: Event): boolean {
  const kind = pointerKind(e);
  return kind === 'mouse' || kind === 'pen';
}

/**
 * The click that ends the fired press itself: not from a mouse or pen, soon after the touch
 * ended, where the touch was. A click without a pointer kind elsewhere (`el.click()`, as
 * assistive technology sends) is another.
 */
function isOwnClick(e: MouseEvent): boolean {
  const at = press.end ?? press.start;
  if (isOtherInput(e) || at === null || Date.now() - press.at > OWN_CLICK_MS) return false;
  return Math.abs(e.clientX - at.x) <= LONG_PRESS_SLOP_PX && Math.abs(e.clientY - at.y) <= LONG_PRESS_SLOP_PX;
}

/**
 * Swallows the click that ends a fired long press, before anything else sees it. Browsers often send no
 * click after a long press, so the next touch start disarms the guard: a separate tap is never eaten. So
 * do a mouse or pen press, a key and the first click after the press: only the touch's own click
 * (`isOwnClick`) is dropped.
 */
function installClickGuard(): void {
  if (clickGuardInstalled || typeof document === 'undefined') return;
  clickGuardInstalled = true;
  const disarm = () => {
    press.fired = false;
  };
  document.addEventListener('touchstart', disarm, true);
  document.addEventListener(
    'touchend',
    (e) => {
      if (!press.fired) return;
      const t = e.changedTouches?.[0];
      press.at = Date.now();
      if (t) press.end = { x: t.clientX, y: t.clientY };
    },
    true,
  );
  document.addEventListener('keydown', disarm, true);
  document.addEventListener(
    'pointerdown',
    (e) => {
      if (isOtherInput(e)) disarm();
    },
    true,
  );
  document.addEventListener(
    'click',
    (e) => {
      if (!press.fired) return;
      press.fired = false;
      if (!isOwnClick(e)) return;
      e.preventDefault();
      e.stopPropagation();
    },
    true,
  );
}

type TouchLike = Pick<ReactTouchEvent, 'touches'>;

export interface LongPressHandlers {
  onTouchStart(e: TouchLike): void;
  onTouchMove(e: TouchLike): void;
  onTouchEnd(): void;
  onTouchCancel(): void;
}

/** Touch handlers that call `callback` with the touch point after a 500 ms press. */
export function longPressHandlers(callback: (point: TouchPoint) => void): LongPressHandlers {
  installClickGuard();
  return {
    onTouchStart(e) {
      press.fired = false;
      const t = e.touches[0];
      if (!t) return;
      const start = { x: t.clientX, y: t.clientY };
      press.start = start;
      press.end = null;
      cancelPending();
      press.timer = setTimeout(() => {
        press.timer = null;
        press.fired = true;
        press.at = Date.now();
        if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
          try {
            navigator.vibrate(10);
          } catch {
            // vibration is a nicety
          }
        }
        callback(start);
      }, LONG_PRESS_MS);
    },
    onTouchMove(e) {
      const t = e.touches[0];
      if (!t || !press.start || press.timer === null) return;
      if (Math.abs(t.clientX - press.start.x) > LONG_PRESS_SLOP_PX || Math.abs(t.clientY - press.start.y) > LONG_PRESS_SLOP_PX) {
        cancelPending();
      }
    },
    onTouchEnd() {
      cancelPending();
    },
    onTouchCancel() {
      cancelPending();
    },
  };
}

/** Whether the last long press fired and its click is still to be swallowed. */
export function longPressFired(): boolean {
  return press.fired;
}
