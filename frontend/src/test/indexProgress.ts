import type { IndexProgressPayload } from '../lib/shell';

/** An "index-progress" payload: nothing done yet, in the scan phase, with `patch` over it. */
export function indexProgress(patch: Partial<IndexProgressPayload>): IndexProgressPayload {
  return {
    processed: 0,
    total: 0,
    file_count: 0,
    chunk_count: 0,
    errors: 0,
    elapsed_secs: 0,
    estimated_remaining_secs: 0,
    phase: 'scan',
    ...patch,
  };
}
