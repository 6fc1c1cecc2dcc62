import type { TextKey } from '../i18n';

/** The label of the "machine" scope: the Mac on macOS, the computer on every other system. */
export function machineScopeLabel(os: string | null | undefined): TextKey {
  return os === 'macos' ? 'scopeThisMac' : 'scopeThisComputer';
}
