import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge } from '../../test/fakeBridge';
import { navigateTo } from '../state/flows/goToFolder';
import { createAppStore } from '../state/appStore';
import { setShell } from '../shell';
import type { FileEntry } from '../types';
import { clearIconCache, iconFailed } from './iconCache';
import { prefetchIcons } from './prefetchIcons';

const entry = (path: string, is_dir = false, kind = 'text'): FileEntry => ({
  name: path.split('/').pop()!,
  path,
  is_dir,
  size: 1,
  modified: 1,
  kind: is_dir ? 'folder' : kind,
});

describe('prefetchIcons', () => {
  let bridge: ReturnType<typeof createFakeBridge>;
  let failing = false;
  beforeEach(() => {
    clearIconCache();
    failing = false;
    bridge = createFakeBridge({
      get_file_icon: (args) => {
        if (failing) throw 'icon helper failed';
        return `data:image/png;base64,${btoa(String(args.path))}`;
      },
      list_directory: () => [entry('/d/sub', true), entry('/d/a.txt'), entry('/d/b.txt')],
    });
    setShell(bridge.shell);
  });
  afterEach(() => setShell(null));

  const asked = () => bridge.commands('get_file_icon').map((c) => c.args.path);

  it.each([
    ['each key once, in the order shown', ['/d/a.txt', '/d/b.TXT', '/d/c.pdf', '/d/d.pdf'], ['/d/a.txt', '/d/c.pdf']],
    ['no folders: each is its own key, asked by its row', ['/d/x/', '/d/n.md'], ['/d/n.md']],
    ['no pictures shown by their thumbnail', ['/d/p.jpg', '/d/q.png', '/d/r.log'], ['/d/r.log']],
    ['at most four keys', ['/d/1.a', '/d/2.b', '/d/3.c', '/d/4.d', '/d/5.e'], ['/d/1.a', '/d/2.b', '/d/3.c', '/d/4.d']],
  ])('asks for the first files: %s', (_, paths, expected) => {
    prefetchIcons(
      paths.map((p) => (p.endsWith('/') ? entry(p.slice(0, -1), true) : entry(p, false, /\.(jpg|png)$/.test(p) ? 'image' : 'text'))),
    );
    expect(asked()).toEqual(expected);
  });

  it('looks no further than a first screen', () => {
    const many = Array.from({ length: 300 }, (_, i) => entry(`/d/f${i}.txt`));
    many[250] = entry('/d/late.pdf');
    prefetchIcons(many);
    expect(asked()).toEqual(['/d/f0.txt']);
  });

  it('remembers a failure as a row would, without an unhandled rejection', async () => {
    failing = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    prefetchIcons([entry('/d/a.zip')]);
    await vi.waitFor(() => expect(iconFailed('zip.48')).toBe(true));
    warn.mockRestore();
  });

  it('leaves with the listing, before its rows are stored, in the default order only', async () => {
    for (const [sortField, sortAscending, expected] of [
      ['name', true, 1],
      ['name', false, 0],
      ['size', true, 0],
    ] as const) {
      clearIconCache();
      bridge.calls.length = 0;
      const store = createAppStore({ sortField, sortAscending });
      let askedWhenStored = -1;
      const stop = store.subscribe(() => {
        if (askedWhenStored < 0 && store.get().entries.length > 0) askedWhenStored = asked().length;
      });
      expect(await navigateTo(store, '/d')).toBe(true);
      stop();
      expect(askedWhenStored, `${sortField} ${sortAscending}`).toBe(expected);
    }
  });
});
