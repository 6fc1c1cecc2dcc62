import type { ReactNode } from 'react';
import { closeMobileSheet, useAppStore } from '../../lib/state';

/** A bottom sheet over a backdrop whose tap closes it; taps inside stay inside. */
export function SheetFrame({ name, title, children }: { name: string; title: string; children: ReactNode }) {
  const store = useAppStore();
  return (
    <div className="zq-modal-overlay zq-sheet-overlay" onClick={() => closeMobileSheet(store)}>
      <div className="zq-mobile-sheet" role="dialog" aria-label={title} data-sheet={name} onClick={(e) => e.stopPropagation()}>
        <div className="zq-sheet-handle" aria-hidden="true" />
        <div className="zq-sheet-title">{title}</div>
        {children}
      </div>
    </div>
  );
}
