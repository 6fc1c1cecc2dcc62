import type { ReactNode } from 'react';
import { closeModal, useAppStore, useT } from '../../lib/state';

/**
 * The frame of a dialog of the modal switch: ✕, title and body. With a `footer` (its buttons),
 * the body scrolls on its own above the footer, which so never covers it.
 */
export function ModalFrame({
  title,
  name,
  children,
  className = '',
  head,
  footer,
}: {
  title: string;
  name: string;
  children: ReactNode;
  className?: string;
  head?: ReactNode;
  footer?: ReactNode;
}) {
  const t = useT();
  const store = useAppStore();
  return (
    <div
      className={`zq-modal ${className}`.trim()}
      role="dialog"
      aria-label={title}
      data-dialog={name}
      onClick={(e) => e.stopPropagation()}
    >
      <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={() => closeModal(store)}>
        ✕
      </button>
      <div className="zq-modal-title">{head ?? title}</div>
      {footer ? <div className="zq-modal-body">{children}</div> : children}
      {footer}
    </div>
  );
}
