/** Files given a tag from the batch bar or the context menu: the tag counts, and a tag filter's list, are read again. */
import { callCommand } from '../../api';
import { t } from '../../i18n';
import { errorText } from '../../shell';
import type { FileEntry } from '../../types';
import type { AppStore } from '../appStore';
import { runBusy, showToast } from '../page/operations';
import { closeBatchTagList } from '../slices/fileops/batchTags';
import { closeContextMenu } from '../slices/files/selection';
import { applyTagFilter, refreshTags } from '../slices/tags/operations';

export async function tagSelection(store: AppStore, label: string): Promise<void> {
  closeBatchTagList(store);
  const paths = [...store.get().selection];
  if (paths.length === 0) return;
  let done = 0;
  await runBusy(store, t('busyTagging'), async () => {
    for (const path of paths) {
      try {
        await callCommand('ai_add_tag', { path, tag: label });
        done += 1;
      } catch {
        // a failed path is counted as such and skipped
      }
    }
  });
  const text = t('taggedLabel', { label });
  showToast(store, done === paths.length ? text : `${text} (${done}/${paths.length})`);
  await refreshTags(store);
}

/** Tags one entry from the context menu. */
export async function tagEntry(store: AppStore, entry: FileEntry, label: string): Promise<void> {
  closeContextMenu(store);
  try {
    await callCommand('ai_add_tag', { path: entry.path, tag: label });
  } catch (e) {
    showToast(store, t('tagFailed', { error: errorText(e) }));
    return;
  }
  showToast(store, t('taggedLabel', { label }));
  await refreshTags(store);
  const filter = store.get().tagFilter;
  if (filter !== null) await applyTagFilter(store, filter);
}
