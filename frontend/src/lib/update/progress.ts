import type { DownloadEvent } from './updater';

/** Counts one download's bytes against its announced length. */
export interface DownloadTally {
  total: number;
  received: number;
}

export function newDownloadTally(): DownloadTally {
  return { total: 0, received: 0 };
}

function byteCount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}

/**
 * Folds one notice into `tally` and answers the percentage to show, or null when
 * it stays. Only the finish notice shows 100: the bytes alone stop at 99, and a
 * download of unknown length stays where it is until it finishes.
 */
export function percentAfter(tally: DownloadTally, notice: DownloadEvent): number | null {
  switch (notice.event) {
    case 'Started':
      tally.total = byteCount(notice.data?.contentLength);
      return null;
    case 'Progress':
      tally.received += byteCount(notice.data?.chunkLength);
      if (tally.total <= 0) return null;
      return Math.min(99, Math.round((tally.received / tally.total) * 100));
    case 'Finished':
      return 100;
  }
}
