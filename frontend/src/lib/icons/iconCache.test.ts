import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../shell';
import { createFakeBridge } from '../../test/fakeBridge';
import { cachedIcon, clearIconCache, fetchFileIcon, iconFailed, iconKey } from './iconCache';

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

  it('remembers a failed key for the page and asks for it no more', async () => {
    fail = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(fetchFileIcon('/a/x.zip', false, 48)).rejects.toBe('icon helper failed');
    expect(cachedIcon('zip.48')).toBeUndefined();
    expect(iconFailed('zip.48')).toBe(true);
    fail = false;
    await expect(fetchFileIcon('/b/y.ZIP', false, 48)).rejects.toBe('icon helper failed');
    // Other keys are unaffected: another extension, and the same extension at another size.
    await fetchFileIcon('/a/x.rar', false, 48);
    await fetchFileIcon('/a/x.zip', false, 24);
    expect(bridge.commands('get_file_icon').map((c) => c.args)).toEqual([
      { path: '/a/x.zip', size: 48 },
      { path: '/a/x.rar', size: 48 },
      { path: '/a/x.zip', size: 24 },
    ]);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('[icon] fallback to svg:', '/a/x.zip', 'icon helper failed');
    warn.mockRestore();
  });

  it('merges simultaneous requests of one key, answered or failed', async () => {
    const [a, b] = await Promise.all([fetchFileIcon('/a/1.doc', false, 48), fetchFileIcon('/a/2.doc', false, 48)]);
    expect(a).toBe(b);
    fail = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const failed = await Promise.allSettled([
      fetchFileIcon('/d1', true, 48),
      fetchFileIcon('/d1', true, 48),
      fetchFileIcon('/d2', true, 48),
    ]);
    expect(failed.map((r) => r.status)).toEqual(['rejected', 'rejected', 'rejected']);
    expect(bridge.commands('get_file_icon').map((c) => c.args.path)).toEqual(['/a/1.doc', '/d1', '/d2']);
    warn.mockRestore();
  });

  it('forgets failures when the cache is cleared', async () => {
    fail = true;
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(fetchFileIcon('/a/x.iso', false, 48)).rejects.toBe('icon helper failed');
    clearIconCache();
    fail = false;
    await fetchFileIcon('/a/x.iso', false, 48);
    expect(cachedIcon('iso.48')).toMatch(/^data:image\/png;base64,/);
    vi.restoreAllMocks();
  });
});
