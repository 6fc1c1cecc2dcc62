import type { FileKind } from './types';

/** Lower-cased text after the last dot; "" when the name has no dot. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot >= 0 ? name.slice(dot + 1).toLowerCase() : '';
}

const KIND_EXTENSIONS: Record<Exclude<FileKind, 'folder' | 'other'>, string> = {
  image: 'png jpg jpeg gif bmp svg webp ico tiff heic heif avif',
  video: 'mp4 mov avi mkv wmv flv webm m4v 3gp',
  audio: 'mp3 wav flac aac ogg m4a wma opus aiff',
  pdf: 'pdf',
  ofd: 'ofd',
  xps: 'xps',
  word: 'doc docx odt rtf wps',
  spreadsheet: 'xls xlsx ods csv et',
  presentation: 'ppt pptx odp dps',
  archive: 'zip rar 7z tar gz bz2 xz dmg iso tgz zst',
  app: 'app exe msi deb rpm apk ipa dll so dylib',
  log: 'log',
  database: 'db sqlite sqlite3 mdb accdb dbf',
  text: 'txt md json xml yaml yml toml rs ts tsx js jsx py go java c cpp h sh bat ps1 html css scss sql swift kt rb php conf ini env',
};

const KIND_BY_EXTENSION: ReadonlyMap<string, FileKind> = new Map(
  Object.entries(KIND_EXTENSIONS).flatMap(([kind, exts]) => exts.split(' ').map((ext) => [ext, kind as FileKind] as const)),
);

/** Kind of a file from its name alone, as the back end classifies files. */
export function kindOfName(name: string): FileKind {
  return KIND_BY_EXTENSION.get(extensionOf(name)) ?? 'other';
}

/** Extensions whose files are shown as their own thumbnails. */
export const THUMBNAIL_EXTENSIONS: ReadonlySet<string> = new Set('png jpg jpeg gif bmp webp svg ico avif tiff tif heic heif'.split(' '));

/** A file (not a folder) of kind image or unknown whose extension has a thumbnail. */
export function isThumbnailEligible(name: string, isDir: boolean, kind: string = ''): boolean {
  if (isDir) return false;
  if (kind !== '' && kind !== 'image') return false;
  return THUMBNAIL_EXTENSIONS.has(extensionOf(name));
}
