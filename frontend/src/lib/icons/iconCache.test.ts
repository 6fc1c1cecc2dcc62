import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../shell';
import { createFakeBridge } from '../../test/fakeBridge';
import { cachedIcon, clearIconCache, fetchFileIcon, iconKey } from './iconCache';

describe('iconKey', () => {
  it.each([
    ['/Users/me/Docs', true, 48, 'dir:/Users/me/Docs@48'],
    ['/Users/me/Docs.app', true, 48, 'dir:/Users/me/Docs.app@48'],
    ['/a/Report.PDF', false, 48, 'pdf.48'],
    ['/a/archive.tar.GZ', false, 24, 'gz.24'],
    ['/a/README', false, 48, 'file@48'],
    ['/a.d/Makefile', false, 48, 'file@48'],
    ['C:\\x\\photo.JPG', false, 48, 'jpg.48'],
    ['/a/.bashrc', false, 48, 'bashrc.48'],
  ])('iconKey(%s, folder %s, %s) is %s', (path, isDir, size, key) => {
    expect(iconKey(path, isDir, size)).toBe(key);
  });
});

describe('fetchFileIcon', () => {
  let bridge: ReturnType<typeof createFakeBridge>;
  let fail = false;
  beforeEach(() => {
    clearIconCache();
    fail = false;
    bridge = createFakeBridge({
      get_file_icon: (args) => {
        if (fail) throw 'icon helper failed';
        return `data:image/png;base64,${btoa(String(args.path))}`;
      },
    });
    setShell(bridge.shell);
  });
  afterEach(() => setShell(null));

  it('asks once per file extension and once per folder', async () => {
    await fetchFileIcon('/a/one.pdf', false, 48);
    await fetchFileIcon('/b/two.PDF', false, 48);
    await fetchFileIcon('/a', true, 48);
    await fetchFileIcon('/b', true, 48);
    await fetchFileIcon('/a', true, 48);
    expect(bridge.commands('get_file_icon').map((c) => c.args)).toEqual([
      { path: '/a/one.pdf', size: 48 },
      { path: '/a', size: 48 },
      { path: '/b', size: 48 },
    ]);
    expect(await fetchFileIcon('/c/three.pdf', false, 48)).toBe(`data:image/png;base64,${btoa('/a/one.pdf')}`);
  });

  it('caches nothing when the request fails', async () => {
    fail = true;
    await expect(fetchFileIcon('/a/x.zip', false, 48)).rejects.toBe('icon helper failed');
    expect(cachedIcon('zip.48')).toBeUndefined();
    fail = false;
    await fetchFileIcon('/a/x.zip', false, 48);
    expect(cachedIcon('zip.48')).toMatch(/^data:image\/png;base64,/);
    expect(bridge.commands('get_file_icon')).toHaveLength(2);
  });

  it('does not merge simultaneous requests of one key', async () => {
    await Promise.all([fetchFileIcon('/a/1.doc', false, 48), fetchFileIcon('/a/2.doc', false, 48)]);
    expect(bridge.commands('get_file_icon')).toHaveLength(2);
    vi.restoreAllMocks();
  });
});
