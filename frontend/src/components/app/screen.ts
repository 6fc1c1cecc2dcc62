import type { ComponentType, MouseEvent } from 'react';
import type { AppStore } from '../../lib/state';
import type { FileEntry } from '../../lib/types';

export interface ScreenProps {
  /** The entries the listing, the results and the status bar show (`visibleEntries`). */
  entries: FileEntry[];
}

/** One screen of the main column, shown while `currentView` names it. */
export interface Screen {
  /** Drawn in the content region, between the toolbar and the status bar. */
  Content: ComponentType<ScreenProps>;
  /** Floats above the column (a button over the content). */
  Floating?: ComponentType;
  /** A press on the content region itself, outside what `Content` draws. */
  onContentPress?: (store: AppStore, e: MouseEvent) => void;
}
