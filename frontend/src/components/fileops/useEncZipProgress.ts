import { useEffect } from 'react';
import { listenEvent } from '../../lib/api';
import { useAppState, type AppStore, onEncZipProgress } from '../../lib/state';

/** The encrypted export's progress while the page is mounted, renewed with each folder. */
export function useEncZipProgress(store: AppStore): void {
  const currentPath = useAppState((s) => s.currentPath);
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let gone = false;
    listenEvent('enc-zip-progress', (payload) => onEncZipProgress(store, payload))
      .then((fn) => {
        if (gone) fn();
        else unlisten = fn;
      })
      .catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [store, currentPath]);
}
