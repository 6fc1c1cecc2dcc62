/** What a click on a name or semantic result does beyond the listing's own click. */
export type ResultClick = 'listing' | 'open-folder' | 'preview';

export interface ResultClickContext {
  isDir: boolean;
  isMobile: boolean;
  selectMode: boolean;
  /** The row's name is being edited in place. */
  renaming: boolean;
  /** Shift, Command or Control held. */
  modifier: boolean;
}

/**
 * A folder opens from the results (so the return bar can lead back); on a desktop a file
 * opens the preview. The listing's own handling is left to the rest: the row being
 * renamed, a modified click (selection), and on a phone a file tap (opened with its
 * application) or any tap in select mode.
 */
export function resultClick(c: ResultClickContext): ResultClick {
  if (c.renaming) return 'listing';
  if (c.isMobile) return !c.selectMode && c.isDir ? 'open-folder' : 'listing';
  if (c.modifier) return 'listing';
  return c.isDir ? 'open-folder' : 'preview';
}
