import { useEffect } from 'react';
import { followWindowFileDrag } from '../../lib/state';
import { listenWindowFileDrag } from '../../lib/api';
import type { AppStore } from '../../lib/state';

const inMainArea = (x: number, y: number) => document.elementFromPoint(x, y)?.closest('.zq-main') != null;

/** Files dragged onto the desktop window from another program reach the main area's drop zone. */
export function useWindowFileDrop(store: AppStore, enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return undefined;
    const subscription = listenWindowFileDrag((drag) => followWindowFileDrag(store, drag, inMainArea));
    if (!subscription) return undefined;
    subscription.catch(() => {});
    return () => {
      void subscription.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [store, enabled]);
}
