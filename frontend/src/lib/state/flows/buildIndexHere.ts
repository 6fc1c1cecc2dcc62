/** The current folder's index built from its dialog, the AI popover or the search: once built, the search typed before runs. */
import { callCommand } from '../../api';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { AppStore } from '../appStore';
import { showToast } from '../page/operations';
import { buildCurrentFolderIndex, closeBuildDialog, openBuildDialogFromHub } from '../slices/aiIndex/operations';
import { showSemanticResults } from '../slices/search/results';

/**
 * After a build of the current folder: the search typed before it runs now, or,
 * with a blank text, the dialog closes. A failed search leaves the dialog open.
 */
async function searchAfterBuild(store: AppStore, query: string): Promise<void> {
  if (query.trim() === '') {
    closeBuildDialog(store);
    return;
  }
  try {
    const answer = await callCommand('semantic_search', { query, maxResults: 50 });
    showSemanticResults(store, answer);
    closeBuildDialog(store);
  } catch (e) {
    showToast(store, t('aiSearchFailed', { error: errorText(e) }));
  }
}

/** Builds the index of the current folder; when done, runs the search typed before. */
export function buildIndexHere(store: AppStore): Promise<boolean> {
  const query = store.get().searchText;
  return buildCurrentFolderIndex(store, () => searchAfterBuild(store, query));
}

/** The AI popover's build buttons: the build dialog and the build when the model is there, else the download dialog. */
export function startBuildFromHub(store: AppStore): void {
  if (openBuildDialogFromHub(store)) void buildIndexHere(store);
}
