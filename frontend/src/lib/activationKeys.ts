import type { KeyboardEvent } from 'react';

/**
 * The key handler of an element that acts as a control without being a button
 * (role "button" or "option" with a tab stop): Enter and Space press it, as they do a button.
 */
export function activationKeys(press: () => void): { onKeyDown(e: KeyboardEvent): void } {
  return {
    onKeyDown: (e) => {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      if (e.target !== e.currentTarget) return;
      e.preventDefault();
      press();
    },
  };
}
