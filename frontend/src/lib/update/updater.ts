import { getShell, PLUGIN } from '../shell';

/** A newer version that the updater found, with what installing it needs. */
export interface UpdateOffer {
  version: string;
  /** Release notes; empty when the offer has none. */
  body: string;
  /** The updater's handle of the offer, handed back to install it (absent when it needs none). */
  rid: number | null;
}

/** One notice of a running download and install, as the updater reports it. */
export type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data?: { chunkLength?: number } }
  | { event: 'Finished'; data?: unknown };

/** The event on which the updater reports the notices of `download_and_install` (named in the call). */
export const UPDATE_PROGRESS_EVENT = 'update-download-progress';

interface CheckAnswer {
  available?: boolean;
  version?: unknown;
  body?: unknown;
  rid?: unknown;
}

/** The offer in the updater's answer to a check; null when it has none. */
export function offerOf(answer: unknown): UpdateOffer | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const a = answer as CheckAnswer;
  if (a.available === false || typeof a.version !== 'string' || a.version === '') return null;
  return {
    version: a.version,
    body: typeof a.body === 'string' ? a.body : '',
    rid: typeof a.rid === 'number' && Number.isFinite(a.rid) ? a.rid : null,
  };
}

/** Asks the updater for a newer version; rejects with the updater's error text. */
export async function checkForUpdate(): Promise<UpdateOffer | null> {
  return offerOf(await getShell().invoke<unknown>(PLUGIN.updaterCheck, {}));
}

function isDownloadEvent(payload: unknown): payload is DownloadEvent {
  const e = (payload as { event?: unknown } | null)?.event;
  return e === 'Started' || e === 'Progress' || e === 'Finished';
}

/**
 * Downloads and installs `offer`, handing each notice to `onEvent` while it runs;
 * resolves once the install has ended. The updater checks the package's signature
 * before it installs anything; a refusal arrives as the rejection's text.
 */
export async function downloadAndInstall(offer: UpdateOffer, onEvent: (e: DownloadEvent) => void): Promise<void> {
  const shell = getShell();
  const unlisten = await shell.listen<unknown>(UPDATE_PROGRESS_EVENT, (payload) => {
    if (isDownloadEvent(payload)) onEvent(payload);
  });
  try {
    const args = offer.rid === null ? { onEvent: UPDATE_PROGRESS_EVENT } : { rid: offer.rid, onEvent: UPDATE_PROGRESS_EVENT };
    await shell.invoke(PLUGIN.updaterDownloadAndInstall, args);
  } finally {
    unlisten();
  }
}
