import { useEffect, useState } from 'react';
import { cachedIcon, fetchFileIcon, iconFailed, iconKey } from './iconCache';

/**
 * The system icon (data URL) of a path, cached for the page, or undefined while
 * none is known. `enabled` false asks for nothing (an image thumbnail is shown).
 */
export function useFileIcon(path: string, isDir: boolean, size: number, enabled = true): string | undefined {
  const key = iconKey(path, isDir, size);
  const [icon, setIcon] = useState<{ key: string; url: string } | null>(() => {
    const hit = cachedIcon(key);
    return hit === undefined ? null : { key, url: hit };
  });

  useEffect(() => {
    if (!enabled || path === '') return;
    const hit = cachedIcon(key);
    if (hit !== undefined) {
      setIcon({ key, url: hit });
      return;
    }
    if (iconFailed(key)) return;
    let live = true;
    fetchFileIcon(path, isDir, size).then(
      (url) => {
        if (live) setIcon({ key, url });
      },
      () => {
        // Written to the console once per key by the cache; the vector icon stays.
      },
    );
    return () => {
      live = false;
    };
  }, [key, path, isDir, size, enabled]);

  if (!enabled) return undefined;
  if (icon && icon.key === key) return icon.url;
  return cachedIcon(key);
}
