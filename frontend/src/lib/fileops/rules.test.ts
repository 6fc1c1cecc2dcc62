import { describe, expect, it } from 'vitest';
import { archiveName, extractFolderName, lastPiece, passwordStrength, zipErrorCode } from './rules';

describe('passphrase strength', () => {
  it.each([
    ['empty', '', 0],
    ['eight lower-case letters: one class', 'abcdefgh', 0],
    ['seven characters of three classes: too short', 'abC1efg', 0],
    ['seven lower-case letters and a digit', 'abcdefg1', 1],
    ['eleven characters of two classes', 'abcdefghij1', 1],
    ['eleven lower-case letters and a digit: twelve characters', 'abcdefghijk1', 2],
    ['eight characters of three classes', 'abcDEF12', 2],
    ['twelve characters mixing upper, lower and digits', 'AbcDef123456', 2],
    ['symbols count as a class', 'abcdefg!', 1],
    ['long but one class', 'aaaaaaaaaaaaaaaaaaaa', 0],
  ])('%s', (_name, text, expected) => {
    expect(passwordStrength(text)).toBe(expected);
  });
});

describe('batch archive name', () => {
  it.each([
    ['UTC fields with leading zeros', '2026-01-31T09:05:07Z', 'archive-2026-01-31T09-05-07.zip'],
    ['a local offset is turned into UTC', '2026-01-01T01:30:00+02:00', 'archive-2025-12-31T23-30-00.zip'],
  ])('%s', (_name, iso, expected) => {
    expect(archiveName(new Date(iso))).toBe(expected);
  });
});

describe('names and codes', () => {
  it.each([
    ['Photos.ZIP', 'Photos'],
    ['a.zip.zip', 'a.zip'],
    ['notes.txt', 'notes.txt'],
  ])('extracts %s into %s', (name, folder) => {
    expect(extractFolderName(name)).toBe(folder);
  });

  it.each([
    ['/a/b/c.txt', 'c.txt'],
    ['C:\\x\\y.txt', 'y.txt'],
    ['plain', 'plain'],
  ])('last piece of %s', (path, piece) => {
    expect(lastPiece(path)).toBe(piece);
  });

  it.each([
    ['decrypt: wrong_password', 'wrong_password'],
    ['pass_too_short', 'pass_too_short'],
    ['error pass_too_weak here', 'pass_too_weak'],
    ['disk full', null],
  ])('code of "%s"', (error, code) => {
    expect(zipErrorCode(error)).toBe(code);
  });
});
