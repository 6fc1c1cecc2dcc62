import type { VectorIndexStatus } from '../../../types';

export type ModelFile = 'model' | 'tokenizer';

/**
 * The semantic index and its model as the page sees them: the last status, the
 * running build's progress, the model download's progress, the log text and the
 * AI popover. Nothing of it is stored.
 */
export interface AiIndexState {
  indexStatus: VectorIndexStatus | null;
  indexBuilding: boolean;
  indexProgressText: string;
  indexProgressPercent: number;
  /** A stop of the running build was asked for. */
  indexCancelling: boolean;
  modelDownloading: boolean;
  modelDownloadPercent: number;
  modelDownloadFile: ModelFile;
  modelDownloadSource: string;
  indexLogText: string;
  aiHubOpen: boolean;
}

export function initialAiIndexState(): AiIndexState {
  return {
    indexStatus: null,
    indexBuilding: false,
    indexProgressText: '',
    indexProgressPercent: 0,
    indexCancelling: false,
    modelDownloading: false,
    modelDownloadPercent: 0,
    modelDownloadFile: 'model',
    modelDownloadSource: '',
    indexLogText: '',
    aiHubOpen: false,
  };
}

/** Both model files are in place. */
export function modelReady(status: VectorIndexStatus | null): boolean {
  return !!status && status.model_downloaded && status.tokenizer_downloaded;
}

/** The model is there and some indexed folder holds indexed files. */
export function aiReadyOf(status: VectorIndexStatus | null): boolean {
  return modelReady(status) && !!status && status.is_index_loaded;
}

/** Following one index build's events: ended by its end-of-build event, its silence or `stop`. */
export interface BuildFollowing {
  readonly ended: boolean;
  stop(): void;
}

/** What the AI index keeps per store beside its state. */
export interface AiIndexRuntime {
  /** The index build this page follows: its folder and its event subscription. */
  readonly indexBuild: { root: string | null; following: BuildFollowing | null };
}

export function createAiIndexRuntime(): AiIndexRuntime {
  return { indexBuild: { root: null, following: null } };
}
