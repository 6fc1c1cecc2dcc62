// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../types';
import { isControlTarget, isTextTarget, shortcutAction, type KeyInput, type ShortcutContext } from './keyboard';

const a: FileEntry = { name: 'a', path: '/d/a', is_dir: false, size: 1, modified: 1, kind: 'other' };
const b: FileEntry = { ...a, name: 'b', path: '/d/b' };

const key = (k: string, mods: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

const ctx = (patch: Partial<ShortcutContext> = {}): ShortcutContext => ({
  isMac: false,
  active: true,
  inTextField: false,
  selection: new Set(['/d/a']),
  entries: [a, b],
  ...patch,
});

describe('shortcutAction on other systems', () => {
  it.each([
    [key('F2'), 'rename'],
    [key('Delete'), 'delete'],
    [key('Enter'), 'open'],
    [key('Enter', { ctrlKey: true }), null],
    [key('Enter', { altKey: true }), null],
    [key('Backspace', { metaKey: true }), null],
    [key('v', { ctrlKey: true }), 'paste'],
    [key('V', { metaKey: true }), 'paste'],
    [key('v', { ctrlKey: true, shiftKey: true }), null],
    [key('c', { ctrlKey: true }), 'copy'],
    [key('x', { ctrlKey: true }), 'cut'],
    [key('x', { ctrlKey: true, altKey: true }), null],
    [key('a'), null],
  ])('%j → %s', (k, action) => {
    expect(shortcutAction(k, ctx())).toBe(action);
  });
});

describe('shortcutAction on macOS', () => {
  it.each([
    [key('Enter'), 'rename'],
    [key('o', { metaKey: true }), 'open'],
    [key('o', { ctrlKey: true }), null],
    [key('Backspace', { metaKey: true }), 'delete'],
    [key('Backspace', { metaKey: true, ctrlKey: true }), null],
    [key('F2'), null],
    [key('Delete'), null],
  ])('%j → %s', (k, action) => {
    expect(shortcutAction(k, ctx({ isMac: true }))).toBe(action);
  });
});

describe('shortcutAction conditions', () => {
  it('does nothing outside the files view, under a dialog or in a text field', () => {
    expect(shortcutAction(key('c', { ctrlKey: true }), ctx({ active: false }))).toBeNull();
    expect(shortcutAction(key('c', { ctrlKey: true }), ctx({ inTextField: true }))).toBeNull();
    expect(shortcutAction(key('F2'), ctx({ inTextField: true }))).toBeNull();
  });

  it('leaves Enter and Space to a focused control; its other keys still work', () => {
    const onControl = ctx({ onControl: true });
    expect(shortcutAction(key('Enter'), onControl)).toBeNull();
    expect(shortcutAction(key('Enter'), ctx({ isMac: true, onControl: true }))).toBeNull();
    expect(shortcutAction(key(' '), onControl)).toBeNull();
    expect(shortcutAction(key('F2'), onControl)).toBe('rename');
    expect(shortcutAction(key('c', { ctrlKey: true }), onControl)).toBe('copy');
  });

  it('acts on one entry only when exactly one entry of the listing is selected', () => {
    expect(shortcutAction(key('F2'), ctx({ selection: new Set(['/d/a', '/d/b']) }))).toBeNull();
    expect(shortcutAction(key('Enter'), ctx({ selection: new Set(['/elsewhere/x']) }))).toBeNull();
    expect(shortcutAction(key('Enter', {}), ctx({ isMac: true, selection: new Set() }))).toBeNull();
  });

  it('copies and cuts only with a selection; pastes without one', () => {
    expect(shortcutAction(key('c', { ctrlKey: true }), ctx({ selection: new Set() }))).toBeNull();
    expect(shortcutAction(key('v', { ctrlKey: true }), ctx({ selection: new Set() }))).toBe('paste');
    expect(shortcutAction(key('c', { ctrlKey: true }), ctx({ selection: new Set(['/d/a', '/d/b']) }))).toBe('copy');
  });
});

describe('isControlTarget', () => {
  const el = (html: string) => {
    const host = document.createElement('div');
    host.innerHTML = html;
    return host.firstElementChild as HTMLElement;
  };
  it.each([
    ['<button>x</button>', true],
    ['<a href="#">x</a>', true],
    ['<a>x</a>', false],
    ['<select></select>', true],
    ['<div role="button" tabindex="0">x</div>', true],
    ['<div role="option">x</div>', true],
    ['<div tabindex="0">x</div>', false],
    ['<span>x</span>', false],
  ])('%s → %s', (html, out) => {
    expect(isControlTarget(el(html))).toBe(out);
  });
  it('is false without an element', () => {
    expect(isControlTarget(null)).toBe(false);
  });
});

describe('isTextTarget', () => {
  it.each([
    [{ tagName: 'INPUT' }, true],
    [{ tagName: 'TEXTAREA' }, true],
    [{ tagName: 'DIV', isContentEditable: true }, true],
    [{ tagName: 'DIV', isContentEditable: false }, false],
    [null, false],
  ])('%j → %s', (target, out) => {
    expect(isTextTarget(target as unknown as EventTarget)).toBe(out);
  });
});
