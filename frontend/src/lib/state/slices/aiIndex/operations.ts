import { callCommand, listenEvent, pickFolder } from '../../../api';
import { t } from '../../../i18n';
import { errorText, type IndexProgressPayload, type UnlistenFn } from '../../../shell';
import type { AppStore } from '../../appStore';
import type { VectorIndexStatus } from '../../../types';
import { modelReady, type BuildFollowing } from './state';
import { closeModal, openModal, showToast } from '../../page/operations';
import type { ModalKey } from '../../page/state';
import { buildOutcome, isBuildComplete, outcomeToast, progressPercent, progressText } from '../../../aiIndex/progress';
import { overlapsIndexedRoot } from '../../../aiIndex/roots';

/** The end of a build shows this long after its last event. */
export const BUILD_FINISH_DELAY_MS = 1500;
/** The download's bar stays this long after the answer. */
export const DOWNLOAD_CLEAR_MS = 1000;
/** A build silent for this long is taken for lost: the page stops showing it as running. */
export const BUILD_SILENCE_MS = 5 * 60 * 1000;

/** The answer of `build_vector_index` when a build really starts; any other answer means none runs. */
export const BUILD_STARTED = 'Index build started in background';

/** The dialogs a finished build closes; another dialog the user opened meanwhile stays. */
const BUILD_DIALOGS: readonly ModalKey[] = ['ai-search-index-build', 'ai-search-model-download'];

/** Keeps a status the back end gave with another answer. */
export function keepIndexStatus(store: AppStore, status: VectorIndexStatus): void {
  store.set({ indexStatus: status });
}

/** Asks for the index status and keeps it; a failure leaves the last one. */
export async function refreshIndexStatus(store: AppStore): Promise<void> {
  try {
    store.set({ indexStatus: await callCommand('get_vector_index_status') });
  } catch {
    // the last status stays
  }
}

function endBuilding(store: AppStore): void {
  const rt = store.runtime.indexBuild;
  rt.following?.stop();
  rt.following = null;
  rt.root = null;
  store.set({ indexBuilding: false, indexProgressText: '', indexProgressPercent: 0, indexCancelling: false });
}

/** Closes the build or download dialog; another dialog the user opened meanwhile stays. */
export function closeBuildDialog(store: AppStore): void {
  const open = store.get().modal;
  if (open !== null && BUILD_DIALOGS.includes(open)) closeModal(store);
}

/** What runs once the current folder's index is built. */
export type WhenBuilt = () => Promise<void>;

interface BuildRequest {
  root: string;
  /** The current folder's build: a stop or a failure closes its dialog, and this runs once it is built. */
  whenBuilt: WhenBuilt | null;
}

async function finishBuild(store: AppStore, req: BuildRequest, last: IndexProgressPayload): Promise<void> {
  const cancelled = store.get().indexCancelling;
  endBuilding(store);
  const outcome = buildOutcome(last);
  if (cancelled) {
    showToast(store, t('indexBuildCancelled'));
    void refreshIndexStatus(store);
    if (req.whenBuilt) closeBuildDialog(store);
    return;
  }
  showToast(store, outcomeToast(outcome));
  if (!outcome.ok) {
    if (req.whenBuilt) closeBuildDialog(store);
    return;
  }
  void refreshIndexStatus(store);
  if (req.whenBuilt) await req.whenBuilt();
}

function buildStalled(store: AppStore): void {
  endBuilding(store);
  showToast(store, t('indexBuildStalled'));
  void refreshIndexStatus(store);
}

/**
 * Follows `index-progress` for one build: the progress fields on every event, the
 * end 1.5 s after the end-of-build event, and a stop when the build falls silent.
 * An end-of-build event followed by another event within those 1.5 s was not the
 * end: the embedding of the last PDF or office batch reports "fulltext" N/N too,
 * and the extraction's own event follows it at once. Resolves once subscribed.
 */
async function followBuild(store: AppStore, req: BuildRequest): Promise<BuildFollowing> {
  let unlisten: UnlistenFn | null = null;
  let silence: ReturnType<typeof setTimeout> | null = null;
  let finishing: ReturnType<typeof setTimeout> | null = null;
  const clear = (timer: ReturnType<typeof setTimeout> | null) => {
    if (timer !== null) clearTimeout(timer);
    return null;
  };
  const following = {
    ended: false,
    stop() {
      following.ended = true;
      silence = clear(silence);
      finishing = clear(finishing);
      unlisten?.();
      unlisten = null;
    },
  };
  const watch = () => {
    clear(silence);
    silence = setTimeout(() => buildStalled(store), BUILD_SILENCE_MS);
  };
  store.runtime.indexBuild.following = following;
  watch();
  const off = await listenEvent('index-progress', (p) => {
    if (following.ended) return;
    watch();
    finishing = clear(finishing);
    store.set({ indexProgressPercent: progressPercent(p), indexProgressText: progressText(p) });
    if (!isBuildComplete(p)) return;
    finishing = setTimeout(() => {
      following.stop();
      void finishBuild(store, req, p);
    }, BUILD_FINISH_DELAY_MS);
  });
  if (following.ended) off();
  else unlisten = off;
  return following;
}

/**
 * Starts the build of `req.root` and follows it. Refused while a build runs (the
 * events name no folder, so two builds cannot be told apart). True once the back
 * end has answered.
 */
async function runBuild(store: AppStore, req: BuildRequest): Promise<boolean> {
  if (store.get().indexBuilding) {
    showToast(store, t('indexBuildRunning'));
    return false;
  }
  const rt = store.runtime.indexBuild;
  rt.root = req.root;
  store.set({ indexBuilding: true, indexProgressText: t('aiSearchIndexing'), indexProgressPercent: 0 });
  let following: BuildFollowing;
  let answer: string;
  try {
    following = await followBuild(store, req);
    answer = await callCommand('build_vector_index', { root: req.root });
  } catch (e) {
    endBuilding(store);
    showToast(store, t('indexBuildFailed', { error: errorText(e) }));
    return false;
  }
  // No build runs ("Index already exists: …"), so no end-of-build event will come.
  if (answer !== BUILD_STARTED && !following.ended) {
    endBuilding(store);
    showToast(store, answer);
    void refreshIndexStatus(store);
    if (req.whenBuilt) await req.whenBuilt();
  }
  return true;
}

/** Builds the index of the current folder; once it is built, `whenBuilt` runs. */
export async function buildCurrentFolderIndex(store: AppStore, whenBuilt: WhenBuilt): Promise<boolean> {
  const { currentPath } = store.get();
  if (!currentPath) return false;
  return runBuild(store, { root: currentPath, whenBuilt });
}

/** Builds the index of `folder`; refused (false) while a build runs. */
export async function buildIndexFor(store: AppStore, folder: string): Promise<boolean> {
  return runBuild(store, { root: folder, whenBuilt: null });
}

/** Asks the running build to stop after its current batch; its end then reads "cancelled". */
export async function cancelIndexBuild(store: AppStore): Promise<void> {
  const rt = store.runtime.indexBuild;
  const { indexBuilding, indexCancelling } = store.get();
  if (!indexBuilding || indexCancelling || rt.root === null || rt.following?.ended) return;
  store.set({ indexCancelling: true });
  try {
    await callCommand('cancel_index_build', { root: rt.root });
  } catch (e) {
    store.set({ indexCancelling: false });
    showToast(store, t('operationFailed', { error: errorText(e) }));
  }
}

/**
 * The AI popover's build buttons: the popover closes and the build dialog opens when the
 * model is there (true: the build is due), else the download dialog. Nothing while a build runs.
 */
export function openBuildDialogFromHub(store: AppStore): boolean {
  if (store.get().indexBuilding) return false;
  closeAiHub(store);
  if (modelReady(store.get().indexStatus)) {
    openModal(store, 'ai-search-index-build');
    return true;
  }
  openModal(store, 'ai-search-model-download');
  return false;
}

/** The context menu's "Build AI Index" on a folder. */
export function buildIndexFromMenu(store: AppStore, folder: string): void {
  if (store.get().indexBuilding) return;
  if (modelReady(store.get().indexStatus)) void buildIndexFor(store, folder);
  else openModal(store, 'ai-search-model-download');
}

/** Downloads the two model files, following their progress; the status is asked again at the end. */
export async function startModelDownload(store: AppStore): Promise<void> {
  if (store.get().modelDownloading) return;
  store.set({ modelDownloading: true, modelDownloadPercent: 0, modelDownloadSource: '' });
  let done = false;
  let off: UnlistenFn | null = null;
  try {
    off = await listenEvent('model-download-progress', (p) => {
      if (done) return;
      store.set({
        modelDownloadPercent: p.pct,
        modelDownloadFile: p.is_tokenizer ? 'tokenizer' : 'model',
        ...(p.source ? { modelDownloadSource: p.source } : {}),
      });
    });
    await callCommand('download_embedding_model');
    store.set({ modelDownloadPercent: 100 });
    await refreshIndexStatus(store);
  } catch (e) {
    showToast(store, t('modelDownloadFailed', { error: errorText(e) }));
  } finally {
    done = true;
    off?.();
    setTimeout(() => store.set({ modelDownloading: false, modelDownloadPercent: 0 }), DOWNLOAD_CLEAR_MS);
  }
}

/**
 * "Add folder to index": a folder that overlaps an indexed one is refused; its
 * existing index is loaded, else it is built.
 */
export async function addIndexFolder(store: AppStore, pick: (title: string) => Promise<string | null> = pickFolder): Promise<void> {
  if (store.get().indexBuilding) return;
  const path = await pick(t('addIndexRoot'));
  if (!path) return;
  if (overlapsIndexedRoot(store.get().indexStatus, path)) {
    showToast(store, t('indexRootOverlap'));
    return;
  }
  try {
    store.set({ indexStatus: await callCommand('load_existing_index', { root: path }) });
    showToast(store, t('indexRootAdded'));
  } catch (e) {
    // A list of indexed folders that another instance holds: a build would meet it too.
    if (isBusyStore(e)) showToast(store, t('operationFailed', { error: errorText(e) }));
    else if (await buildIndexFor(store, path)) showToast(store, t('indexRootAdded'));
  }
}

/** True for the back end's answer about one of its files held by another instance ("… is busy; try again later"). */
function isBusyStore(error: unknown): boolean {
  return errorText(error).includes(' is busy; try again later');
}

export async function removeIndexFolder(store: AppStore, root: string): Promise<void> {
  try {
    store.set({ indexStatus: await callCommand('remove_index_root', { root }) });
    showToast(store, t('indexRootRemoved'));
  } catch (e) {
    showToast(store, t('operationFailed', { error: errorText(e) }));
  }
}

/** Reads the current folder's build log; false when it cannot be read. */
export async function readIndexLog(store: AppStore): Promise<boolean> {
  const root = store.get().currentPath;
  if (root === null) return false;
  try {
    store.set({ indexLogText: await callCommand('get_index_log', { root }) });
    return true;
  } catch {
    return false;
  }
}

/** Opens the log dialog with the current folder's log; nothing happens when it cannot be read. */
export async function showIndexLog(store: AppStore): Promise<void> {
  if (await readIndexLog(store)) openModal(store, 'index-log');
}

/** The toolbar's AI button: opens or closes the popover; opening asks for the status. */
export function closeAiHub(store: AppStore): void {
  store.set({ aiHubOpen: false });
}

export function toggleAiHub(store: AppStore): void {
  if (store.get().aiHubOpen) closeAiHub(store);
  else openAiHub(store);
}

export function openAiHub(store: AppStore): void {
  store.set({ aiHubOpen: true });
  void refreshIndexStatus(store);
}
