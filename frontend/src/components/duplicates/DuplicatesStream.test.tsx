// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, deferred, settle } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, startDuplicateScan } from '../../lib/state';
import type { DuplicateGroup } from '../../lib/types';
import { DuplicatesScreen } from './DuplicatesScreen';

// Every row draws its icon: the paths drawn tell which groups were drawn.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock('../icons', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../icons')>()),
  SmallFileIcon: ({ path }: { path: string }) => {
    drawn.push(path);
    return null;
  },
}));

function group(hash: string, size: number): DuplicateGroup {
  return { hash, size, files: [0, 1].map((i) => ({ name: `${hash}${i}.png`, path: `/d/${hash}${i}.png`, modified: i })) };
}

async function scanning() {
  const answer = deferred();
  const bridge = createFakeBridge({ list_directory: () => [], find_duplicates: () => answer.promise });
  setShell(bridge.shell);
  const store = createAppStore({ currentPath: '/d' });
  const view = render(
    <AppProvider store={store}>
      <DuplicatesScreen.Content entries={[]} />
    </AppProvider>,
  );
  await act(async () => {
    void startDuplicateScan(store);
    await settle();
  });
  const taskId = bridge.commands('find_duplicates')[0].args.taskId;
  const partial = (groups: DuplicateGroup[]) =>
    act(() => {
      bridge.emit('duplicates-partial', { task_id: taskId, groups });
      vi.advanceTimersByTime(200);
    });
  const progress = (scanned: number) =>
    act(() => {
      bridge.emit('duplicates-progress', { task_id: taskId, phase: 'hash', scanned, candidates_total: 10 });
      vi.advanceTimersByTime(200);
    });
  const order = () => [...view.container.querySelectorAll<HTMLElement>('[data-group]')].map((g) => g.dataset.group);
  const finish = () => act(async () => answer.resolve({ total_groups: 3, cancelled: false }));
  return { view, partial, progress, order, finish };
}

describe('duplicate groups streaming in', () => {
  beforeEach(() => {
    setLocale('en');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    drawn.length = 0;
  });
  afterEach(() => {
    cleanup();
    setShell(null);
    vi.useRealTimers();
  });

  it('draws only the groups of each new batch, in their place by size', async () => {
    const s = await scanning();
    s.partial([group('a', 10), group('c', 5)]);
    expect(s.order()).toEqual(['a', 'c']);
    expect(drawn).toEqual(['/d/a0.png', '/d/a1.png', '/d/c0.png', '/d/c1.png']);
    drawn.length = 0;
    s.partial([group('d', 1), group('b', 7)]);
    expect(s.order()).toEqual(['a', 'b', 'c', 'd']);
    expect(drawn.sort()).toEqual(['/d/b0.png', '/d/b1.png', '/d/d0.png', '/d/d1.png']);
    await s.finish();
  });

  it('draws no group again for a progress event', async () => {
    const s = await scanning();
    s.partial([group('a', 10), group('b', 5)]);
    drawn.length = 0;
    s.progress(64);
    s.progress(128);
    expect(s.view.container.textContent).toContain('Scanned 128 files');
    expect(drawn).toEqual([]);
    await s.finish();
  });
});
