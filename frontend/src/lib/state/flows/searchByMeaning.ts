/** The search by meaning: the model and the folder's index checked, loaded or built, then the best matches shown. */
import { callCommand } from '../../api';
import { t } from '../../i18n';
import { isPathWithin } from '../../search/rootPrefix';
import { errorText } from '../../shell';
import type { VectorIndexStatus } from '../../types';
import type { AppStore } from '../appStore';
import { openModal, showToast } from '../page/operations';
import { keepIndexStatus } from '../slices/aiIndex/operations';
import { aiReadyOf, modelReady } from '../slices/aiIndex/state';
import { closeReturnBar } from '../slices/search/operations';
import { beginSemanticSearch, endSemanticSearch, showSemanticResults } from '../slices/search/results';
import { buildIndexHere } from './buildIndexHere';

/** The indexed root that holds `path`, matched whole component by component. */
export function indexedRootFor(status: VectorIndexStatus | null, path: string) {
  return status?.indexed_roots.find((r) => isPathWithin(r.root, path));
}

/** The model is there and an index is loaded for the current folder. */
export function aiReady(store: AppStore): boolean {
  const { indexStatus, currentPath } = store.get();
  return aiReadyOf(indexStatus) && !!currentPath && !!indexedRootFor(indexStatus, currentPath);
}

/** The folder's index, loaded when needed; null when there is none to search. */
async function loadedIndex(store: AppStore, path: string): Promise<boolean> {
  const status = store.get().indexStatus!;
  if (status.is_index_loaded && indexedRootFor(status, path)) return true;
  let loaded: VectorIndexStatus;
  try {
    loaded = await callCommand('load_existing_index', { root: path });
  } catch {
    return false;
  }
  keepIndexStatus(store, loaded);
  const root = indexedRootFor(loaded, path);
  return !!root && root.file_count > 0;
}

/** The semantic search: checks the model and the folder's index, then asks for the best matches. */
export async function runSemanticSearch(store: AppStore): Promise<void> {
  const { currentPath, searchText } = store.get();
  if (!currentPath || searchText.trim() === '') return;
  const latest = store.runtime.semantic;
  const id = latest.take();
  const current = () => latest.isCurrent(id);
  closeReturnBar(store);
  try {
    const status = await callCommand('get_vector_index_status');
    keepIndexStatus(store, status);
    if (!modelReady(status)) {
      openModal(store, 'ai-search-model-download');
      return;
    }
    if (!(await loadedIndex(store, currentPath))) {
      showToast(store, t('aiSearchNoIndex'));
      void buildIndexHere(store);
      return;
    }
    beginSemanticSearch(store);
    const answer = await callCommand('semantic_search', { query: searchText, maxResults: 50 });
    if (!current()) return;
    endSemanticSearch(store);
    showSemanticResults(store, answer);
  } catch (e) {
    if (current()) endSemanticSearch(store);
    showToast(store, t('aiSearchFailed', { error: errorText(e) }));
  }
}
