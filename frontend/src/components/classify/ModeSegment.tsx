import type { TextKey } from '../../lib/i18n';
import { setClassifyMode, useAppState, useAppStore, useT, type ClassifyMode } from '../../lib/state';

/** A mode's value, its icon and its label. */
export type ModeChoice = [ClassifyMode, string, TextKey];

/**
 * The tag / move switch as one segmented control bound to `classifyMode`; each button
 * carries its mode in the data attribute `attribute`.
 */
export function ModeSegment({ modes, attribute, title }: { modes: ModeChoice[]; attribute: string; title?: string }) {
  const t = useT();
  const store = useAppStore();
  const mode = useAppState((s) => s.classifyMode);
  return (
    <div className="zq-mode-seg" role="group" title={title}>
      {modes.map(([value, icon, label]) => (
        <button
          key={value}
          type="button"
          className={value === mode ? 'active' : undefined}
          aria-pressed={value === mode}
          {...{ [attribute]: value }}
          onClick={() => setClassifyMode(store, value)}
        >
          {icon}
          {t(label)}
        </button>
      ))}
    </div>
  );
}
