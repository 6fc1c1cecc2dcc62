import { useEffect, useState } from 'react';

export interface ViewportSize {
  width: number;
  height: number;
}

const FALLBACK: ViewportSize = { width: 1024, height: 768 };

function measure(): ViewportSize {
  if (typeof window === 'undefined') return FALLBACK;
  return { width: window.innerWidth, height: window.innerHeight };
}

/** The page's width and height in CSS pixels, following resizes and rotations. */
export function useViewportSize(): ViewportSize {
  const [size, setSize] = useState<ViewportSize>(measure);

  useEffect(() => {
    const update = () =>
      setSize((prev) => {
        const next = measure();
        return next.width === prev.width && next.height === prev.height ? prev : next;
      });
    window.addEventListener('resize', update);
    window.addEventListener('orientationchange', update);
    // Some webviews report their final size only after the first layout.
    const late = setTimeout(update, 250);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('orientationchange', update);
      clearTimeout(late);
    };
  }, []);

  return size;
}
