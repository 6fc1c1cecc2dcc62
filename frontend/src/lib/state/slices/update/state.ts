import type { UpdateOffer } from '../../../update';

/** The offered update and its install. */
export interface UpdateState {
  updateOffer: UpdateOffer | null;
  updateInstalling: boolean;
  updatePercent: number;
}

export function initialUpdateState(): UpdateState {
  return { updateOffer: null, updateInstalling: false, updatePercent: 0 };
}

/** The check waits this long after the page has mounted. */
export const UPDATE_CHECK_DELAY_MS = 3000;
