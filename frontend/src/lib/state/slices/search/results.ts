import type { AppStore } from '../../appStore';
import type { FileEntry } from '../../../types';
import { showView } from '../views/operations';

/** The answer of a search by meaning: kept, and shown on the results screen when it found anything. */
export function showSemanticResults(store: AppStore, answer: FileEntry[]): void {
  store.set({ semanticResults: answer });
  if (answer.length > 0) showView(store, 'search');
}
