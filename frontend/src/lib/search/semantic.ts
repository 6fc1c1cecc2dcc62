import { callCommand } from '../api';
import { t } from '../i18n';
import { errorText } from '../shell';
import type { AppStore } from '../state/appState';
import { openModal, showToast } from '../state/slices/dialogs';
import type { VectorIndexStatus } from '../types';
import { isPathWithin } from './rootPrefix';

interface SemanticRuntime {
  counter: number;
  status: VectorIndexStatus | null;
}

const runtimes = new WeakMap<AppStore, SemanticRuntime>();

function runtimeOf(store: AppStore): SemanticRuntime {
  let rt = runtimes.get(store);
  if (!rt) runtimes.set(store, (rt = { counter: 0, status: null }));
  return rt;
}

/** The indexed root that holds `path`, matched whole component by component. */
export function indexedRootFor(status: VectorIndexStatus | null, path: string) {
  return status?.indexed_roots.find((r) => isPathWithin(r.root, path));
}

/** The model is there and an index is loaded for the current folder. */
export function aiReady(store: AppStore): boolean {
  const status = runtimeOf(store).status;
  const path = store.get().currentPath;
  return !!status && status.model_downloaded && status.tokenizer_downloaded && status.is_index_loaded && !!path && !!indexedRootFor(status, path);
}

export async function refreshIndexStatus(store: AppStore): Promise<void> {
  try {
    runtimeOf(store).status = await callCommand('get_vector_index_status');
  } catch {
    // The status stays unknown; the next search asks again.
  }
}

/** Builds the index of the current folder; its progress is the index screen's. */
export function buildIndexHere(store: AppStore): void {
  const root = store.get().currentPath;
  if (!root) return;
  callCommand('build_vector_index', { root }).then(
    () => void refreshIndexStatus(store),
    (e) => showToast(store, t('aiSearchFailed', { error: errorText(e) })),
  );
}

/** The folder's index, loaded when needed; null when there is none to search. */
async function loadedIndex(rt: SemanticRuntime, path: string): Promise<boolean> {
  const status = rt.status!;
  if (status.is_index_loaded && indexedRootFor(status, path)) return true;
  try {
    rt.status = await callCommand('load_existing_index', { root: path });
  } catch {
    return false;
  }
  const root = indexedRootFor(rt.status, path);
  return !!root && root.file_count > 0;
}

/** The semantic search: checks the model and the folder's index, then asks for the best matches. */
export async function runSemanticSearch(store: AppStore): Promise<void> {
  const { currentPath, searchText } = store.get();
  if (!currentPath || searchText.trim() === '') return;
  const rt = runtimeOf(store);
  const id = ++rt.counter;
  const current = () => rt.counter === id;
  store.set({ searchSnapshot: null });
  try {
    rt.status = await callCommand('get_vector_index_status');
    if (!rt.status.model_downloaded || !rt.status.tokenizer_downloaded) {
      openModal(store, 'ai-search-model-download');
      return;
    }
    if (!(await loadedIndex(rt, currentPath))) {
      showToast(store, t('aiSearchNoIndex'));
      buildIndexHere(store);
      return;
    }
    store.set({ searchResults: null, contentSearchResults: [], semanticSearching: true });
    const answer = await callCommand('semantic_search', { query: searchText, maxResults: 50 });
    if (!current()) return;
    store.set({ semanticResults: answer, semanticSearching: false, ...(answer.length > 0 ? { currentView: 'search' as const } : {}) });
  } catch (e) {
    if (current()) store.set({ semanticSearching: false });
    showToast(store, t('aiSearchFailed', { error: errorText(e) }));
  }
}
