import { useAppState, useAppStore, type ClassifyMode, openStrategyDialog } from '../../lib/state';
import { plugClassifyEntry } from '../ai/classifyEntry';

/** The AI assistant's classification card drives the mode and the dialog of this screen. */
plugClassifyEntry({
  useMode() {
    const store = useAppStore();
    const mode = useAppState((s) => s.classifyMode);
    return [mode, (next: ClassifyMode) => store.set({ classifyMode: next })];
  },
  useRunning: () => useAppState((s) => s.classifying),
  open: openStrategyDialog,
});
