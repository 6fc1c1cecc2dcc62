import { useEffect, useRef, useState } from 'react';
import { inShell, setWindowTitle } from '../api';
import { t } from '../i18n';
import type { AppStore } from './appStore';
import { isControlTarget, isTextTarget, shortcutAction, singleSelected, type ShortcutAction } from './keyboard';
import { openModal, showView } from './page/operations';
import { closeContextMenu } from './slices/files/selection';
import { goBack, goUp, openEntry } from './flows/goToFolder';
import { applyLayoutFlags } from './flows/layoutChange';
import { layoutFlags } from './slices/layout/mobile';
import { UPDATE_CHECK_DELAY_MS } from './slices/update/state';
import { checkUpdateOnce } from './slices/update/operations';
import { startUp, takeEarlyStart, type StartupOptions } from './startup';
import { useStoreSelector } from './store';
import { VOLUME_REFRESH_MS } from './slices/volumes/state';
import { refreshVolumes } from './slices/volumes/operations';

/**
 * Runs the start-up once per store, however often the component mounts; the first one
 * takes the page's early start (`startEarly`), when there is one.
 */
export function useStartup(store: AppStore, options: StartupOptions): void {
  const opts = useRef(options);
  useEffect(() => {
    if (store.runtime.started) return;
    store.runtime.started = true;
    void startUp(store, { ...opts.current, early: opts.current.early ?? takeEarlyStart() });
  }, [store]);
}

/**
 * The volume list follows a 15 s timer and every return of focus to the window. The window
 * gains focus once until it loses it, however many focus events it receives meanwhile (a
 * shown window gets several at once).
 */
export function useVolumeRefresh(store: AppStore): void {
  useEffect(() => {
    const refresh = () => void refreshVolumes(store);
    let focused = false;
    const onFocus = () => {
      if (focused) return;
      focused = true;
      refresh();
    };
    const onBlur = () => {
      focused = false;
    };
    const timer = setInterval(refresh, VOLUME_REFRESH_MS);
    window.addEventListener('focus', onFocus);
    window.addEventListener('blur', onBlur);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('blur', onBlur);
    };
  }, [store]);
}

/** Inside the shell the window's title is the application's name in the current language. */
export function useWindowTitle(store: AppStore): void {
  const version = useStoreSelector(store, (s) => s.localeVersion);
  useEffect(() => {
    if (inShell()) setWindowTitle(t('appName')).catch(() => {});
  }, [version]);
}

/** Any click in the window closes the context menu and its tag list. */
export function useWindowClicks(store: AppStore): void {
  useEffect(() => {
    const onClick = () => {
      const s = store.get();
      if (s.contextMenu || s.contextTagListOpen) closeContextMenu(store);
    };
    window.addEventListener('click', onClick);
    return () => window.removeEventListener('click', onClick);
  }, [store]);
}

/** What the acting keys do; paste comes with the application clipboard's paste. */
export type ShortcutHandlers = Partial<Record<ShortcutAction, () => void>>;

function defaultHandlers(store: AppStore): ShortcutHandlers {
  const one = () => {
    const s = store.get();
    return singleSelected(s.selection, s.entries);
  };
  const putOnClipboard = (op: 'copy' | 'cut') => store.set((s) => ({ clipboard: { paths: [...s.selection], op } }));
  return {
    copy: () => putOnClipboard('copy'),
    cut: () => putOnClipboard('cut'),
    open: () => {
      const entry = one();
      if (entry) void openEntry(store, entry);
    },
    rename: () => {
      const entry = one();
      if (entry) store.set({ inlineRenamePath: entry.path, inlineRenameText: entry.name });
    },
    delete: () => {
      const entry = one();
      if (entry) openModal(store, 'delete-confirm', entry);
    },
  };
}

/** The listing's keyboard shortcuts, active only in the files view with nothing open above it. */
export function useShortcuts(store: AppStore, extra: ShortcutHandlers = {}): void {
  const handlers = useRef(extra);
  handlers.current = extra;
  useEffect(() => {
    const base = defaultHandlers(store);
    const onKey = (e: KeyboardEvent) => {
      const s = store.get();
      const action = shortcutAction(e, {
        isMac: s.platform?.os === 'macos',
        active: s.currentView === 'files' && s.modal === null && s.contextMenu === null,
        inTextField: isTextTarget(e.target),
        onControl: isControlTarget(e.target),
        selection: s.selection,
        entries: s.entries,
      });
      if (!action) return;
      const run = handlers.current[action] ?? base[action];
      if (!run) return;
      e.preventDefault();
      run();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [store]);
}

/**
 * Mobile layout: each folder change becomes a browsing-history entry, and the
 * system's back gesture leaves a result view, steps back, or goes up a folder.
 */
export function useMobileHistory(store: AppStore): void {
  const isMobile = useStoreSelector(store, (s) => s.isMobile);
  const path = useStoreSelector(store, (s) => s.currentPath);
  const skipNext = useRef(false);

  useEffect(() => {
    if (!isMobile || path === null) return;
    if (skipNext.current) {
      skipNext.current = false;
      return;
    }
    window.history.pushState({ sorvantaCwd: path }, '');
  }, [isMobile, path]);

  useEffect(() => {
    if (!isMobile) return;
    const onPop = () => {
      skipNext.current = true;
      const s = store.get();
      if (s.currentView !== 'files') showView(store, 'files');
      else if (s.historyIndex > 0) void goBack(store);
      else void goUp(store);
    };
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, [isMobile, store]);
}

/** Asks the updater once, a few seconds after the page has mounted. */
export function useUpdateCheck(store: AppStore): void {
  useEffect(() => {
    const timer = setTimeout(() => void checkUpdateOnce(store), UPDATE_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [store]);
}

const COARSE_POINTER = '(hover: none) and (pointer: coarse)';

function pointerIsCoarse(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(COARSE_POINTER).matches;
}

/** Follows the pointer's kind: a touch screen attached or removed changes it. */
function useCoarsePointer(): boolean {
  const [coarse, setCoarse] = useState(pointerIsCoarse);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(COARSE_POINTER);
    const update = () => setCoarse(query.matches);
    query.addEventListener?.('change', update);
    return () => query.removeEventListener?.('change', update);
  }, []);
  return coarse;
}

/** Keeps the layout flags in step with the device, the viewport and the pointer. */
export function useLayoutFlags(store: AppStore, width: number): void {
  const mobileDevice = useStoreSelector(store, (s) => s.mobileDevice);
  const coarsePointer = useCoarsePointer();
  useEffect(() => {
    applyLayoutFlags(store, layoutFlags({ mobileDevice, width, coarsePointer }));
  }, [store, mobileDevice, width, coarsePointer]);
}
