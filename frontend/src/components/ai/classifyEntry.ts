import { useState } from 'react';
import { openModal, type AppStore } from '../../lib/state';

export type ClassifyMode = 'tag' | 'move';

/**
 * What the AI popover's classification card reads and drives. The classification
 * screen plugs its own in with `plugClassifyEntry`; until then the card keeps its
 * mode to itself and opens the strategy dialog.
 */
export interface ClassifyEntry {
  /** The classification mode and its setter (a hook). */
  useMode(): [ClassifyMode, (mode: ClassifyMode) => void];
  /** A classification runs (a hook). */
  useRunning(): boolean;
  /** Opens the strategy dialog. */
  open(store: AppStore): void;
}

export const classifyEntry: ClassifyEntry = {
  useMode: () => useState<ClassifyMode>('tag'),
  useRunning: () => false,
  open: (store) => openModal(store, 'ai-strategy'),
};

export function plugClassifyEntry(entry: Partial<ClassifyEntry>): void {
  Object.assign(classifyEntry, entry);
}
