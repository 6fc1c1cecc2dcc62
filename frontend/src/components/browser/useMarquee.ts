import { useCallback, useEffect, useRef, type MouseEvent, type RefObject } from 'react';
import { beyondThreshold, marqueeHits, spanRect, startsMarquee, togglesSelection, type Point } from '../../lib/browser/selection';
import { clearSelection, selectMarquee, type AppStore } from '../../lib/state';

function rowBoxes(view: HTMLElement) {
  return Array.from(view.querySelectorAll<HTMLElement>('[data-path]')).map((el) => {
    const r = el.getBoundingClientRect();
    return { path: el.dataset.path ?? '', rect: { left: r.left, top: r.top, width: r.width, height: r.height } };
  });
}

function setTextSelection(on: boolean) {
  document.body.style.userSelect = on ? '' : 'none';
}

/** A plain left press on the background empties the selection. */
export function clearSelectionOnPress(store: AppStore, e: MouseEvent): void {
  if (e.button === 0 && !togglesSelection(e)) clearSelection(store);
}

/** A press on the content area around the view (where the view leaves it bare) is a press on the background. */
export function pressOnContentArea(store: AppStore, e: MouseEvent): void {
  if (e.target === e.currentTarget) clearSelectionOnPress(store, e);
}

/**
 * A press on the toolbar's bare background (not on a control or a text of it) is a press on
 * the background: the batch bar that a selection brings pushes the view down, so where the
 * view's padding was a moment ago the toolbar now is.
 */
export function pressOnToolbarBackground(store: AppStore, e: MouseEvent): void {
  const target = e.target as Element;
  if (target === e.currentTarget || target.matches('.zq-toolbar-fixed, .zq-batch-bar')) clearSelectionOnPress(store, e);
}

/**
 * Rubber-band selection on the background of the list or grid (desktop layout): with a
 * modifier the selection is the base, otherwise it starts empty. In `drawOnly` mode (the
 * tree) the rectangle is drawn and nothing is selected.
 */
export function useMarquee(store: AppStore, view: RefObject<HTMLElement | null>, opts: { enabled: boolean; drawOnly?: boolean }) {
  const end = useRef<(() => void) | null>(null);
  useEffect(() => () => end.current?.(), []);

  return useCallback(
    (e: MouseEvent) => {
      if (e.button !== 0 || !startsMarquee(e.target)) return;
      if (!opts.enabled) {
        // No rubber band in the touch layout: a press on the background still clears the selection.
        if (!opts.drawOnly) clearSelectionOnPress(store, e);
        return;
      }
      const el = view.current;
      if (!el) return;
      const browser = store.runtime.browser;
      const start: Point = { x: e.clientX, y: e.clientY };
      let base = new Set<string>();
      if (!opts.drawOnly) {
        if (togglesSelection(e)) base = new Set(store.get().selection);
        else clearSelection(store);
      }
      setTextSelection(false);
      let active = false;

      const onMove = (ev: globalThis.MouseEvent) => {
        const p = { x: ev.clientX, y: ev.clientY };
        if (!active && !beyondThreshold(start, p)) return;
        active = true;
        const rect = spanRect(start, p);
        if (opts.drawOnly) browser.set({ dragSelectRect: rect });
        else browser.set({ marqueeRect: rect, marqueeSet: marqueeHits(rect, rowBoxes(el)) });
      };
      const onUp = () => {
        const hits = browser.get().marqueeSet;
        if (!opts.drawOnly && active && hits) selectMarquee(store, base, hits);
        finish();
      };
      const finish = () => {
        window.removeEventListener('mousemove', onMove);
        window.removeEventListener('mouseup', onUp);
        browser.set({ marqueeRect: null, marqueeSet: null, dragSelectRect: null });
        setTextSelection(true);
        end.current = null;
      };
      end.current?.();
      end.current = finish;
      window.addEventListener('mousemove', onMove);
      window.addEventListener('mouseup', onUp);
    },
    [store, view, opts.enabled, opts.drawOnly],
  );
}
