import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell, PLUGIN } from './shell';
import { createFakeBridge, deferred, settle } from '../test/fakeBridge';
import { latestRequest } from './latest';
import { cancelStreamingFlow, runStreamingFlow } from './streaming';
import type { FileEntry } from './types';

const entries = (...paths: string[]): FileEntry[] =>
  paths.map((path) => ({ name: path, path, is_dir: false, size: 0, modified: 0, kind: 'file' }));

describe('runStreamingFlow', () => {
  let bridge: ReturnType<typeof createFakeBridge>;
  let answer: ReturnType<typeof deferred>;

  beforeEach(() => {
    vi.useFakeTimers();
    answer = deferred();
    bridge = createFakeBridge({
      list_files_by_kind: () => answer.promise,
      cancel_task: () => null,
    });
    setShell(bridge.shell);
  });
  afterEach(() => {
    setShell(null);
    vi.useRealTimers();
  });

  function start(latest = latestRequest(), extra: Partial<Parameters<typeof runStreamingFlow>[0]> = {}) {
    const delivered: FileEntry[][] = [];
    const onAnswer = vi.fn();
    const onError = vi.fn();
    const onFinally = vi.fn();
    const done = runStreamingFlow({
      latest,
      streams: [
        {
          event: 'kind-files-partial',
          idKey: 'task_id',
          items: (p) => p.entries,
          deliver: (items: FileEntry[]) => delivered.push(items),
        },
      ],
      command: 'list_files_by_kind',
      idArg: 'taskId',
      args: { kinds: ['image'] },
      onAnswer,
      onError,
      onFinally,
      ...extra,
    });
    return { latest, delivered, onAnswer, onError, onFinally, done };
  }

  it('subscribes before calling, sends the fresh id and unsubscribes at the end', async () => {
    const f = start();
    await settle();
    const cmds = bridge.calls.map((c) => c.cmd);
    expect(cmds.indexOf(PLUGIN.eventListen)).toBeLessThan(cmds.indexOf('list_files_by_kind'));
    expect(bridge.commands('list_files_by_kind')[0].args).toEqual({ kinds: ['image'], taskId: 1 });
    answer.resolve({ total: 0, cancelled: false });
    await f.done;
    expect(bridge.commands(PLUGIN.eventUnlisten)).toHaveLength(1);
    expect(f.onFinally).toHaveBeenCalledWith(1, true);
  });

  it('batches events of its own id and drops those of other ids, even before the answer', async () => {
    const f = start();
    await settle();
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('a', 'b') });
    bridge.emit('kind-files-partial', { task_id: 7, entries: entries('stale') });
    bridge.emit('kind-files-partial', { task_id: null, entries: entries('anon') });
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('c') });
    expect(f.delivered).toEqual([]);
    vi.advanceTimersByTime(200);
    expect(f.delivered).toEqual([entries('a', 'b', 'c')]);
    answer.resolve({ total: 3, cancelled: false });
    await f.done;
  });

  it('flushes what is buffered as soon as the command answers', async () => {
    const f = start();
    await settle();
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('x') });
    answer.resolve({ total: 1, cancelled: false });
    await f.done;
    expect(f.delivered).toEqual([entries('x')]);
    expect(f.onAnswer).toHaveBeenCalledWith({ total: 1, cancelled: false }, 1);
  });

  it('after cancelling, late events and the answer change nothing', async () => {
    const f = start();
    await settle();
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('kept?') });
    cancelStreamingFlow(f.latest);
    await settle();
    expect(bridge.commands('cancel_task').map((c) => c.args)).toEqual([{ taskId: 1 }]);
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('late') });
    answer.resolve({ total: 2, cancelled: true });
    await f.done;
    vi.advanceTimersByTime(1000);
    expect(f.delivered).toEqual([]);
    expect(f.onAnswer).not.toHaveBeenCalled();
    expect(f.onFinally).toHaveBeenCalledWith(1, false);
    expect(f.latest.last).toBe(2);
  });

  it('a newer flow on the same counter supersedes the older one', async () => {
    const latest = latestRequest();
    const older = start(latest);
    await settle();
    const newerAnswer = deferred();
    answer = newerAnswer;
    const newer = start(latest);
    await settle();
    bridge.emit('kind-files-partial', { task_id: 1, entries: entries('old') });
    bridge.emit('kind-files-partial', { task_id: 2, entries: entries('new') });
    vi.advanceTimersByTime(200);
    expect(older.delivered).toEqual([]);
    expect(newer.delivered).toEqual([entries('new')]);
    newerAnswer.resolve({ total: 1, cancelled: false });
    await newer.done;
    expect(newer.onAnswer).toHaveBeenCalledOnce();
  });

  it('reports a failure of the command while current', async () => {
    const f = start();
    await settle();
    answer.reject('IO error: gone');
    await f.done;
    expect(f.onError).toHaveBeenCalledWith('IO error: gone', 1);
    expect(f.onAnswer).not.toHaveBeenCalled();
    expect(bridge.commands(PLUGIN.eventUnlisten)).toHaveLength(1);
  });

  it('passes unbatched payloads of its own id to onPayload', async () => {
    const progress = vi.fn();
    const f = start(latestRequest(), {
      streams: [{ event: 'duplicates-progress', idKey: 'task_id', onPayload: progress }],
    });
    await settle();
    bridge.emit('duplicates-progress', { task_id: 2, phase: 'walk' });
    bridge.emit('duplicates-progress', { task_id: 1, phase: 'hash' });
    expect(progress.mock.calls).toEqual([[{ task_id: 1, phase: 'hash' }]]);
    answer.resolve({ total_groups: 0, cancelled: false });
    await f.done;
  });

  it('uses search_id with searchId for the name search', async () => {
    answer = deferred();
    bridge = createFakeBridge({ search_files: () => answer.promise });
    setShell(bridge.shell);
    const got: FileEntry[][] = [];
    const latest = latestRequest();
    for (let i = 0; i < 41; i++) latest.take();
    const done = runStreamingFlow({
      latest,
      streams: [
        {
          event: 'search-files-partial',
          idKey: 'search_id',
          items: (p) => p.entries,
          deliver: (items: FileEntry[]) => got.push(items),
        },
      ],
      command: 'search_files',
      idArg: 'searchId',
    });
    await settle();
    expect(bridge.commands('search_files')[0].args).toEqual({ searchId: 42 });
    bridge.emit('search-files-partial', { task_id: 42, entries: entries('wrong key') });
    bridge.emit('search-files-partial', { search_id: 42, entries: entries('hit') });
    answer.resolve({ total: 1, cancelled: false });
    await done;
    expect(got).toEqual([entries('hit')]);
  });
});
