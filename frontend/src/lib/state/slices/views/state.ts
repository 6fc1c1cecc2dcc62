/** The screens of the main column, in the order of the view switch's keys. */
export type ViewKey = 'files' | 'search' | 'duplicates' | 'ai-classify' | 'storage-analysis';

/** Which screen the main column shows. */
export interface ViewsState {
  currentView: ViewKey;
}

export function initialViewsState(): ViewsState {
  return { currentView: 'files' };
}
