import { describe, expect, it } from 'vitest';
import { extensionOf, isThumbnailEligible, kindOfName, THUMBNAIL_EXTENSIONS } from './kinds';

describe('kindOfName', () => {
  it.each([
    ['Archive.TAR.GZ', 'archive'],
    ['README', 'other'],
    ['photo.JPG', 'image'],
    ['icon.svg', 'image'],
    ['clip.3gp', 'video'],
    ['song.opus', 'audio'],
    ['paper.pdf', 'pdf'],
    ['invoice.ofd', 'ofd'],
    ['print.xps', 'xps'],
    ['letter.wps', 'word'],
    ['sheet.et', 'spreadsheet'],
    ['data.csv', 'spreadsheet'],
    ['slides.dps', 'presentation'],
    ['backup.zst', 'archive'],
    ['disk.dmg', 'archive'],
    ['lib.so', 'app'],
    ['setup.exe', 'app'],
    ['server.log', 'log'],
    ['cache.sqlite3', 'database'],
    ['main.rs', 'text'],
    ['.env', 'text'],
    ['settings.conf', 'text'],
    ['photo.tif', 'other'],
    ['archive.', 'other'],
    ['notes.docx.bak', 'other'],
  ])('kindOfName(%s) is %s', (name, kind) => {
    expect(kindOfName(name)).toBe(kind);
  });
});

describe('extensionOf', () => {
  it.each([
    ['a.B.C', 'c'],
    ['noext', ''],
    ['.hidden', 'hidden'],
    ['trailing.', ''],
  ])('extensionOf(%s) is %s', (name, ext) => {
    expect(extensionOf(name)).toBe(ext);
  });
});

describe('thumbnails', () => {
  it('has the thirteen thumbnail extensions', () => {
    expect([...THUMBNAIL_EXTENSIONS].sort()).toEqual([
      'avif',
      'bmp',
      'gif',
      'heic',
      'heif',
      'ico',
      'jpeg',
      'jpg',
      'png',
      'svg',
      'tif',
      'tiff',
      'webp',
    ]);
  });

  it.each([
    ['a.PNG', false, 'image', true],
    ['a.png', false, '', true],
    ['a.tif', false, '', true],
    ['a.tif', false, 'other', false],
    ['a.png', false, 'other', false],
    ['a.png', true, '', false],
    ['a.pdf', false, '', false],
    ['png', false, '', false],
  ])('%s (folder %s, kind "%s") eligible: %s', (name, isDir, kind, eligible) => {
    expect(isThumbnailEligible(name, isDir, kind)).toBe(eligible);
  });
});
