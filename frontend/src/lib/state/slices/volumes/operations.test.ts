import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge } from '../../../../test/fakeBridge';
import { setLocale } from '../../../i18n';
import { setShell } from '../../../shell';
import type { VolumeInfo } from '../../../types';
import { createAppStore } from '../../appStore';
import { ejectVolume, refreshVolumes, scopeOptions, storageFigures, usagePercent, volumeTypeInfo } from './operations';

const GiB = 1024 ** 3;
const vol = (mount_point: string, patch: Partial<VolumeInfo> = {}): VolumeInfo => ({
  name: mount_point === '/' ? 'File System' : mount_point.split('/').pop()!,
  label: '',
  mount_point,
  total: 100 * GiB,
  used: 40 * GiB,
  available: 60 * GiB,
  is_removable: false,
  volume_type: 'fixed',
  ...patch,
});

describe('volume list', () => {
  afterEach(() => setShell(null));

  it('is replaced by the answer, and kept when the call fails', async () => {
    let answer: unknown = [vol('/')];
    setShell(
      createFakeBridge({
        list_volumes: () => {
          if (answer instanceof Error) throw answer.message;
          return answer;
        },
      }).shell,
    );
    const store = createAppStore();
    await refreshVolumes(store);
    expect(store.get().volumes.map((v) => v.mount_point)).toEqual(['/']);
    answer = new Error('IO error: df failed');
    await refreshVolumes(store);
    expect(store.get().volumes).toHaveLength(1);
  });

  it('ejects, reports success and lists the volumes again', async () => {
    const bridge = createFakeBridge({ eject_volume: () => null, list_volumes: () => [vol('/')] });
    setShell(bridge.shell);
    const store = createAppStore({
      volumes: [vol('/'), vol('/media/u/STICK', { is_removable: true, volume_type: 'removable' })],
      volumeMenu: { x: 1, y: 2, mountPoint: '/media/u/STICK', name: 'STICK', removable: true },
    });
    await ejectVolume(store, '/media/u/STICK');
    expect(bridge.commands('eject_volume')[0].args).toEqual({ mountPoint: '/media/u/STICK' });
    expect(store.get().volumeMenu).toBeNull();
    expect(store.get().toastMessage).toBe('Ejected');
    expect(store.get().volumes).toHaveLength(1);
  });

  it('reports a failed eject with the tool’s text and still lists the volumes again', async () => {
    const bridge = createFakeBridge({
      eject_volume: () => {
        throw 'umount: /media/u/STICK: target is busy.';
      },
      list_volumes: () => [vol('/')],
    });
    setShell(bridge.shell);
    const store = createAppStore();
    await ejectVolume(store, '/media/u/STICK');
    expect(store.get().toastMessage).toBe('Eject failed: umount: /media/u/STICK: target is busy.');
    expect(bridge.commands('list_volumes')).toHaveLength(1);
  });
});

describe('volume figures', () => {
  afterEach(() => setLocale('en', null));

  it.each([
    ['fixed', '💾', 'Local Disk'],
    ['removable', '🔌', 'Removable Disk'],
    ['cdrom', '💿', 'Removable Disk'],
    ['network', '🌐', 'Network Disk'],
    ['sdcard', '📱', 'SD Card'],
    ['tape', '💾', 'tape'],
  ])('type %s shows %s and %s', (type, symbol, label) => {
    expect(volumeTypeInfo(type)).toEqual({ symbol, label });
  });

  it('labels types in the current language', () => {
    setLocale('zh', null);
    expect(volumeTypeInfo('removable').label).toBe('可移动磁盘');
  });

  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 5, 100],
  ])('usage of %i in %i is %i %%', (used, total, pct) => {
    expect(usagePercent(used, total)).toBe(pct);
  });

  const home = { total: 256 * GiB, used: 160 * GiB };

  it('takes the home scope from the volume holding the home folder', () => {
    const volumes = [vol('/'), vol('/home', { total: 50 * GiB, used: 5 * GiB })];
    expect(storageFigures('home', volumes, '/home/u', home)).toEqual({ total: 100 * GiB, used: 40 * GiB });
    expect(storageFigures('home', [vol('/HOME', { total: 7, used: 3 })], '/home/u', home)).toEqual({ total: 7, used: 3 });
  });

  it('uses the home disk figures for a missing volume or a zero figure', () => {
    expect(storageFigures('home', [], '/home/u', home)).toEqual(home);
    expect(storageFigures('/media/x', [vol('/')], '/home/u', home)).toEqual(home);
    expect(storageFigures('home', [vol('/', { used: 0 })], '/home/u', home)).toEqual({ total: 100 * GiB, used: 160 * GiB });
  });

  it('sums the fixed and internal volumes for the scope "all"', () => {
    const volumes = [vol('/'), vol('/data', { volume_type: 'internal' }), vol('/media/s', { volume_type: 'removable' })];
    expect(storageFigures('all', volumes, '/home/u', home)).toEqual({ total: 200 * GiB, used: 80 * GiB });
  });
});

describe('scope options', () => {
  it('offers no "all" with a single fixed volume', () => {
    const options = scopeOptions([vol('/')]);
    expect(options.map((o) => o.value)).toEqual(['home', '/']);
    expect(options[1].label).toBe('File System (File System) · 60 GB');
  });

  it('offers "all" with two fixed volumes, then the other volumes except network ones', () => {
    const options = scopeOptions([
      vol('/'),
      vol('/media/u/STICK', { volume_type: 'removable', label: 'My Stick', available: 1024 }),
      vol('/data', { volume_type: 'fixed' }),
      vol('/mnt/nas', { volume_type: 'network' }),
    ]);
    expect(options.map((o) => o.value)).toEqual(['home', '/', '/data', 'all', '/media/u/STICK']);
    expect(options[4].label).toBe('My Stick (STICK) · Removable drive');
  });
});
