/** The batch bar's list of tags to give the selection. */
import type { AppStore } from '../../appStore';

export function toggleBatchTagList(store: AppStore): void {
  store.set((s) => ({ batchTagListOpen: !s.batchTagListOpen }));
}

export function closeBatchTagList(store: AppStore): void {
  store.set({ batchTagListOpen: false });
}
