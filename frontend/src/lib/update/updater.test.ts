import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge, deferred, settle } from '../../test/fakeBridge';
import { PLUGIN, setShell } from '../shell';
import { UPDATE_PROGRESS_EVENT, checkForUpdate, downloadAndInstall, offerOf, type DownloadEvent } from './updater';

describe('updater client', () => {
  afterEach(() => setShell(null));

  it.each([
    ['no answer', null, null],
    ['no version', { body: 'x' }, null],
    ['an empty version', { version: '' }, null],
    ['an offer marked unavailable', { available: false, version: '2.0.0' }, null],
    ['a bare version', { version: '2.0.0' }, { version: '2.0.0', body: '', rid: null }],
    [
      'notes and a handle',
      { version: '2.1.0', body: 'Fixes', rid: 7, currentVersion: '2.0.0' },
      { version: '2.1.0', body: 'Fixes', rid: 7 },
    ],
    ['notes of the wrong type', { version: '2.1.0', body: 5, rid: 'x' }, { version: '2.1.0', body: '', rid: null }],
    ['no notes', { version: '2.1.0', body: null, rid: 2 }, { version: '2.1.0', body: '', rid: 2 }],
  ])('reads %s', (_name, answer, offer) => {
    expect(offerOf(answer)).toEqual(offer);
  });

  it('checks through the updater plugin', async () => {
    const bridge = createFakeBridge({ [PLUGIN.updaterCheck]: () => ({ version: '3.0.0', body: 'n', rid: 1 }) });
    setShell(bridge.shell);
    expect(await checkForUpdate()).toEqual({ version: '3.0.0', body: 'n', rid: 1 });
  });

  it('hands on the notices of its own install only while it runs, and passes the handle', async () => {
    const answer = deferred();
    const bridge = createFakeBridge({ [PLUGIN.updaterDownloadAndInstall]: () => answer.promise });
    setShell(bridge.shell);
    const seen: DownloadEvent[] = [];
    const running = downloadAndInstall({ version: '3.0.0', body: '', rid: 4 }, (e) => seen.push(e));
    await settle();
    bridge.emit(UPDATE_PROGRESS_EVENT, { event: 'Started', data: { contentLength: 10 } });
    bridge.emit(UPDATE_PROGRESS_EVENT, { event: 'Bogus' });
    bridge.emit(UPDATE_PROGRESS_EVENT, { event: 'Progress', data: { chunkLength: 10 } });
    bridge.emit(UPDATE_PROGRESS_EVENT, { event: 'Finished' });
    answer.resolve(null);
    await running;
    bridge.emit(UPDATE_PROGRESS_EVENT, { event: 'Progress', data: { chunkLength: 1 } });
    expect(seen.map((e) => e.event)).toEqual(['Started', 'Progress', 'Finished']);
    expect(bridge.commands(PLUGIN.updaterDownloadAndInstall)[0].args).toEqual({ rid: 4, onEvent: UPDATE_PROGRESS_EVENT });
    expect(bridge.commands(PLUGIN.eventUnlisten)).toHaveLength(1);
  });

  it('rejects with the updater’s refusal and stops listening', async () => {
    const bridge = createFakeBridge({
      [PLUGIN.updaterDownloadAndInstall]: () => {
        throw 'signature verification failed';
      },
    });
    setShell(bridge.shell);
    await expect(downloadAndInstall({ version: '3.0.0', body: '', rid: null }, () => {})).rejects.toBe('signature verification failed');
    expect(bridge.commands(PLUGIN.updaterDownloadAndInstall)[0].args).toEqual({ onEvent: UPDATE_PROGRESS_EVENT });
    expect(bridge.commands(PLUGIN.eventUnlisten)).toHaveLength(1);
  });
});
