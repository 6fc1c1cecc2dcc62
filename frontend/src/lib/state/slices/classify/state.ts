import type { ClassifyProgressPayload } from '../../../shell';
import type { ClassifyPlan } from '../../../types';

export type ClassifyStrategy = 'by-type' | 'by-topic' | 'by-time' | 'custom';
export type ClassifyMode = 'tag' | 'move';

/** The most characters a custom scheme may have. */
export const CUSTOM_SCHEME_MAX = 2000;

/**
 * The AI classification: the choices of the strategy dialog, the plan under review
 * with the user's edits, and the run's progress, failure and result.
 */
export interface ClassifyState {
  classifyStrategy: ClassifyStrategy;
  customSchemeText: string;
  classifyMode: ClassifyMode;
  classifyPlan: ClassifyPlan | null;
  classifying: boolean;
  classifyProgress: ClassifyProgressPayload | null;
  classifyError: string;
  classifyExecuting: boolean;
  /** The plan has been applied as tags. */
  classifyDone: boolean;
  /** After tagging: the category with the most unprotected items. */
  taggedCategory: string | null;
  /** Rendered rows per group key; 8 when absent. */
  categoryShown: Record<string, number>;
  categoryCollapsed: Record<string, boolean>;
  renamingCategory: string | null;
  renameText: string;
}

export function initialClassifyState(): ClassifyState {
  return {
    classifyStrategy: 'by-type',
    customSchemeText: '',
    classifyMode: 'tag',
    classifyPlan: null,
    classifying: false,
    classifyProgress: null,
    classifyError: '',
    classifyExecuting: false,
    classifyDone: false,
    taggedCategory: null,
    categoryShown: {},
    categoryCollapsed: {},
    renamingCategory: null,
    renameText: '',
  };
}
