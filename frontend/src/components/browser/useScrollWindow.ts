import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

export interface ScrollBox {
  scrollTop: number;
  width: number;
  height: number;
}

/** Where a scrolling element stands and how big it is, updated once per frame while it scrolls or resizes. */
export function useScrollWindow(ref: RefObject<HTMLElement | null>): ScrollBox {
  const [box, setBox] = useState<ScrollBox>({ scrollTop: 0, width: 1024, height: 800 });
  const frame = useRef<number | null>(null);

  const measure = useCallback(() => {
    frame.current = null;
    const el = ref.current;
    if (!el) return;
    const next = {
      scrollTop: el.scrollTop,
      width: el.clientWidth || 1024,
      height: el.clientHeight || 800,
    };
    setBox((b) => (b.scrollTop === next.scrollTop && b.width === next.width && b.height === next.height ? b : next));
  }, [ref]);

  const schedule = useCallback(() => {
    if (frame.current !== null) return;
    if (typeof requestAnimationFrame === 'function') frame.current = requestAnimationFrame(measure);
    else measure();
  }, [measure]);

  useLayoutEffect(measure, [measure]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.addEventListener('scroll', schedule, { passive: true });
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
    observer?.observe(el);
    window.addEventListener('resize', schedule);
    return () => {
      el.removeEventListener('scroll', schedule);
      observer?.disconnect();
      window.removeEventListener('resize', schedule);
      if (frame.current !== null && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(frame.current);
      frame.current = null;
    };
  }, [ref, schedule]);

  return box;
}
