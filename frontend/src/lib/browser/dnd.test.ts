import { describe, expect, it } from 'vitest';
import {
  carriesOutsideFiles,
  decodeDragPayload,
  dragData,
  DRAG_DATA_TYPE,
  encodeDragPayload,
  fileUri,
  internalDropPaths,
  movablePaths,
  nativeDropPaths,
  parentFolder,
  trimTrailingSeparators,
} from './dnd';

describe('drop filters', () => {
  it.each([
    ['a folder onto itself', ['/home/u/docs'], '/home/u/docs', []],
    ['a folder onto itself with a trailing separator', ['/home/u/docs/'], '/home/u/docs', []],
    ['an entry onto its own parent', ['/home/u/a.txt'], '/home/u', []],
    ['a folder into its own subfolder', ['/home/u/docs'], '/home/u/docs/sub/deeper', []],
    ['a Windows-style descendant', ['C:\\u\\docs'], 'C:\\u\\docs\\sub', []],
    ['a file into a sibling folder', ['/home/u/a.txt'], '/home/u/docs', ['/home/u/a.txt']],
    ['a folder whose name begins like the target', ['/home/u/doc'], '/home/u/docs', ['/home/u/doc']],
    [
      'a mixed payload keeps only what may move',
      ['/home/u/docs', '/home/u/a.txt', '/home/u/docs/in.txt'],
      '/home/u/docs',
      ['/home/u/a.txt'],
    ],
    ['the root onto anything', ['/'], '/home', []],
  ])('%s', (_name, paths, target, expected) => {
    expect(movablePaths(paths, target, '/')).toEqual(expected);
  });

  it('trims trailing separators but keeps a one-character path', () => {
    expect(trimTrailingSeparators('/a/b//')).toBe('/a/b');
    expect(trimTrailingSeparators('/')).toBe('/');
    expect(trimTrailingSeparators('C:\\x\\')).toBe('C:\\x');
  });

  it('takes the parent as the path less its last piece, or the separator', () => {
    expect(parentFolder('/a/b/c.txt', '/')).toBe('/a/b');
    expect(parentFolder('/a', '/')).toBe('/');
    expect(parentFolder('/a/b/', '/')).toBe('/a');
    expect(parentFolder('name', '/')).toBe('/');
  });
});

describe('drag payload', () => {
  it('round-trips the dragged paths', () => {
    expect(decodeDragPayload(encodeDragPayload(['/a', '/b c']))).toEqual(['/a', '/b c']);
  });

  it.each([[''], ['not json'], ['[]'], ['["/a", 3]'], ['{"0":"/a"}'], ['"/a"'], [null]])('ignores %s', (text) => {
    expect(decodeDragPayload(text)).toBeNull();
  });

  it.each([
    ['plain text', ['text/plain'], false],
    ['files from another program', ['Files', 'text/uri-list'], true],
    ['no types', undefined, false],
    ["the page's own drag, whose files the webview lists", [DRAG_DATA_TYPE, 'text/uri-list', 'text/plain', 'Files'], false],
  ])('tells outside files by the "Files" type: %s', (_name, types, expected) => {
    expect(carriesOutsideFiles(types)).toBe(expected);
  });
});

describe('what a drop inside the page moves', () => {
  it.each([
    ['the payload', '["/a"]', ['/b'], ['/a']],
    ["the page's own drag when the webview gives no payload back", '', ['/b'], ['/b']],
    ['nothing without either', '', null, null],
    ['nothing for an empty own drag', undefined, [], null],
  ])('takes %s', (_name, payload, ownDrag, expected) => {
    expect(internalDropPaths(payload, ownDrag)).toEqual(expected);
  });
});

describe('what a drag out carries', () => {
  it.each([
    ['a plain path', '/home/u/a.txt', 'file:///home/u/a.txt'],
    ['spaces, "#", "%" and "?"', '/tmp/a b/#1 50%?.txt', 'file:///tmp/a%20b/%231%2050%25%3F.txt'],
    ['letters beyond ASCII', '/tmp/f\u00fcr \u56fe.png', 'file:///tmp/f%C3%BCr%20%E5%9B%BE.png'],
    ['a drive path', 'C:\\Users\\u\\a b.txt', 'file:///C:/Users/u/a%20b.txt'],
  ])('writes %s as a file URI', (_name, path, uri) => {
    expect(fileUri(path)).toBe(uri);
  });

  it('offers the internal payload, a CRLF-separated URI list and the plain paths', () => {
    const data = dragData(['/a/one.png', '/b/two words.txt']);
    expect(decodeDragPayload(data[DRAG_DATA_TYPE])).toEqual(['/a/one.png', '/b/two words.txt']);
    expect(data['text/uri-list']).toBe('file:///a/one.png\r\nfile:///b/two%20words.txt');
    expect(data['text/plain']).toBe('/a/one.png\n/b/two words.txt');
  });
});

describe('native paths of dropped files', () => {
  const file = (name: string, path?: string) => ({ name, path }) as unknown as File;

  it("takes a file object's own path, else the URI of the same name, else none", () => {
    const paths = nativeDropPaths({
      files: [file('a.txt', '/own/a.txt'), file('b c.txt'), file('lost.txt')],
      uriList: '# comment\r\nfile:///x/b%20c.txt\r\nhttp://example.com/lost.txt\r\n',
    });
    expect(paths).toEqual(['/own/a.txt', '/x/b c.txt', null]);
  });

  it('uses each URI once for files of the same name', () => {
    const paths = nativeDropPaths({
      files: [file('same.txt'), file('same.txt'), file('same.txt')],
      uriList: 'file:///one/same.txt\nfile:///two/same.txt',
    });
    expect(paths).toEqual(['/one/same.txt', '/two/same.txt', null]);
  });

  it('refuses URIs of other hosts', () => {
    expect(nativeDropPaths({ files: [file('a')], uriList: 'file://server/share/a' })).toEqual([null]);
    expect(nativeDropPaths({ files: [file('a')], uriList: 'file://localhost/tmp/a' })).toEqual(['/tmp/a']);
  });
});
