// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setShell } from '../../lib/shell';
import { clearIconCache } from '../../lib/icons/iconCache';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { ButtonIcon, FileIcon, GridFileIcon, NavIcon, SmallFileIcon, iconKind, navIconType } from './index';

const SYS = 'data:image/png;base64,AAAA';

describe('file icons', () => {
  let bridge: ReturnType<typeof createFakeBridge>;
  let iconFails = false;

  beforeEach(() => {
    clearIconCache();
    iconFails = false;
    bridge = createFakeBridge({
      get_file_icon: () => {
        if (iconFails) throw 'no icon';
        return SYS;
      },
    });
    setShell(bridge.shell);
  });
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  const flush = () => act(() => settle(20));

  it('shows an eligible image as a lazy, undraggable thumbnail and asks for no icon', async () => {
    const { container } = render(<FileIcon entry={{ path: '/p/a b.png', is_dir: false, kind: 'image' }} />);
    await flush();
    const img = container.querySelector('img.zq-thumb')!;
    expect(img.getAttribute('src')).toBe('asset://localhost/%2Fp%2Fa%20b.png');
    expect(img.getAttribute('loading')).toBe('lazy');
    expect(img.getAttribute('draggable')).toBe('false');
    expect(bridge.commands('get_file_icon')).toHaveLength(0);
  });

  it('falls back from a broken thumbnail to the system icon', async () => {
    const { container } = render(<FileIcon entry={{ path: '/p/broken.heic', is_dir: false, kind: 'image' }} />);
    fireEvent.error(container.querySelector('img.zq-thumb')!);
    await flush();
    expect(container.querySelector('img.zq-thumb')).toBeNull();
    expect(container.querySelector('img.zq-icon-sys')?.getAttribute('src')).toBe(SYS);
    expect(bridge.commands('get_file_icon')[0].args).toEqual({ path: '/p/broken.heic', size: 48 });
  });

  it.each([
    ['a folder', { path: '/p/pics.png', is_dir: true, kind: 'folder' }, 'zq-icon-folder'],
    ['a kind the table lacks', { path: '/p/x.bin', is_dir: false, kind: 'weird' }, 'zq-icon-other'],
    ['a pdf', { path: '/p/x.pdf', is_dir: false, kind: 'pdf' }, 'zq-icon-pdf'],
    ['an image of another kind', { path: '/p/x.png', is_dir: false, kind: 'other' }, 'zq-icon-other'],
  ])('draws the vector icon for %s while no system icon is known', async (_l, entry, cls) => {
    iconFails = true;
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { container } = render(<FileIcon entry={entry} />);
    await flush();
    expect(container.querySelector(`svg.${cls}`)).not.toBeNull();
    expect(container.querySelector('img')).toBeNull();
  });

  it('warns with the path and error when the icon request fails', async () => {
    iconFails = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(<FileIcon entry={{ path: '/p/x.doc', is_dir: false, kind: 'word' }} />);
    await flush();
    expect(warn).toHaveBeenCalledWith('[icon] fallback to svg:', '/p/x.doc', 'no icon');
  });

  it('once an extension is cached, further files of it make no request; folders always do', async () => {
    render(<FileIcon entry={{ path: '/p/one.txt', is_dir: false, kind: 'text' }} />);
    await flush();
    const { container } = render(
      <>
        <FileIcon entry={{ path: '/p/two.txt', is_dir: false, kind: 'text' }} />
        <GridFileIcon entry={{ path: '/p/three.TXT', is_dir: false, kind: 'text' }} />
        <FileIcon entry={{ path: '/p/d1', is_dir: true, kind: 'folder' }} />
        <FileIcon entry={{ path: '/p/d2', is_dir: true, kind: 'folder' }} />
      </>,
    );
    await flush();
    expect(bridge.commands('get_file_icon').map((c) => c.args.path)).toEqual(['/p/one.txt', '/p/d1', '/p/d2']);
    expect(container.querySelectorAll('img.zq-icon-sys')).toHaveLength(4);
  });

  it('rows drawn again and again after a failed lookup ask for that key only once', async () => {
    iconFails = true;
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const rows = (from: number) => (
      <>
        {Array.from({ length: 40 }, (_, i) => (
          <FileIcon key={i} entry={{ path: `/p/file-${from + i}.bin`, is_dir: false, kind: 'other' }} />
        ))}
      </>
    );
    const view = render(rows(0));
    await flush();
    view.rerender(rows(40));
    await flush();
    view.unmount();
    render(rows(80));
    await flush();
    expect(bridge.commands('get_file_icon')).toHaveLength(1);
  });

  it('grid icons carry 32-pixel size attributes for the system icon', async () => {
    const { container } = render(<GridFileIcon entry={{ path: '/p/x.zip', is_dir: false, kind: 'archive' }} />);
    await flush();
    const img = container.querySelector('.zq-grid-icon img.zq-icon-sys')!;
    expect([img.getAttribute('width'), img.getAttribute('height')]).toEqual(['32', '32']);
  });

  it('small icons decide thumbnails by extension alone and fall back to a page outline', async () => {
    iconFails = true;
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { container } = render(
      <>
        <SmallFileIcon path="/p/a.webp" className="thumb" />
        <SmallFileIcon path="/p/a.mp3" className="plain" />
      </>,
    );
    await flush();
    expect(container.querySelector('.thumb img')?.getAttribute('src')).toBe('asset://localhost/%2Fp%2Fa.webp');
    expect(container.querySelector('.plain svg')).not.toBeNull();
    expect(container.querySelector('.plain img')).toBeNull();
  });
});

describe('icon tables', () => {
  it.each([
    ['pdf', false, 'pdf'],
    ['image', true, 'folder'],
    ['', false, 'other'],
    [undefined, false, 'other'],
    ['toString', false, 'other'],
    ['document', false, 'document'],
  ])('kind %s (folder %s) is drawn as %s', (kind, isDir, drawn) => {
    expect(iconKind(kind, isDir)).toBe(drawn);
  });

  it.each([
    ['desktop', 'desktop'],
    ['star', 'star'],
    ['server', 'server'],
    ['spaceship', 'home'],
    [undefined, 'home'],
  ])('navigation icon %s is drawn as %s', (name, drawn) => {
    expect(navIconType(name)).toBe(drawn);
  });

  it('a button icon draws its drawing, an unknown one nothing', () => {
    const { container } = render(
      <>
        <span className="known">
          <ButtonIcon name="restore" />
        </span>
        <span className="unknown">
          <ButtonIcon name="launch-rocket" />
        </span>
        <span className="nav">
          <NavIcon type="trash" />
        </span>
      </>,
    );
    expect(container.querySelector('.known svg path')).not.toBeNull();
    expect(container.querySelector('.unknown')!.childNodes).toHaveLength(0);
    expect(container.querySelector('.nav svg path')).not.toBeNull();
    cleanup();
  });
});

describe('names that are also object properties', () => {
  it.each(['constructor', '__proto__', 'hasOwnProperty'])('%s is no icon name', (name) => {
    expect(navIconType(name)).toBe('home');
    const { container } = render(<ButtonIcon name={name} />);
    expect(container.childNodes).toHaveLength(0);
    cleanup();
  });
});
