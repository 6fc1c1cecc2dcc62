import { afterEach, describe, expect, it } from 'vitest';
import { setShell, type WindowFileDragPayload } from '../../shell';
import { createAppStore } from '../appStore';
import { createFakeBridge, settle } from '../../../test/fakeBridge';
import { followWindowFileDrag } from './windowDrop';

// The main area is the right half of a 200 px wide page.
const inMainArea = (x: number) => x >= 100;
const drag = (phase: WindowFileDragPayload['phase'], x: number, paths: string[] = []): WindowFileDragPayload => ({
  phase,
  x,
  y: 10,
  paths,
});

function setup(patch: Parameters<typeof createAppStore>[0] = {}) {
  const bridge = createFakeBridge({ list_directory: () => [], copy_item: () => '/home/u/x' });
  setShell(bridge.shell);
  return { bridge, store: createAppStore({ currentPath: '/home/u', ...patch }) };
}

afterEach(() => setShell(null));

describe('files dragged onto the desktop window', () => {
  it.each([
    ['over the main area shows the drop zone', [drag('over', 150)], true],
    ['over the sidebar shows none', [drag('over', 50)], false],
    ['from the main area onto the sidebar hides it', [drag('over', 150), drag('over', 50)], false],
    ['leaving the window hides it', [drag('over', 150), drag('leave', 0)], false],
  ])('a drag %s', (_name, steps, shown) => {
    const { store } = setup();
    for (const step of steps) followWindowFileDrag(store, step, inMainArea);
    expect(store.get().externalDragOver).toBe(shown);
  });

  it('copies every dropped file into the current folder', async () => {
    const { bridge, store } = setup();
    followWindowFileDrag(store, drag('over', 150), inMainArea);
    followWindowFileDrag(store, drag('drop', 150, ['/o/a b.txt', '/o/c.png']), inMainArea);
    expect(store.get().externalDragOver).toBe(false);
    await settle(50);
    expect(bridge.commands('copy_item').map((c) => c.args)).toEqual([
      { src: '/o/a b.txt', destDir: '/home/u' },
      { src: '/o/c.png', destDir: '/home/u' },
    ]);
    expect(store.get().toastMessage).toBe('Copied 2 files');
  });

  it.each([
    ['outside the main area', drag('drop', 50, ['/o/a']), {}],
    ['without a current folder', drag('drop', 150, ['/o/a']), { currentPath: null }],
    ['without files', drag('drop', 150), {}],
  ])('copies nothing for a drop %s', async (_name, step, patch) => {
    const { bridge, store } = setup(patch);
    followWindowFileDrag(store, step, inMainArea);
    await settle();
    expect(bridge.commands('copy_item')).toHaveLength(0);
  });
});
