export interface SectionTitleProps {
  title: string;
  open: boolean;
  onToggle(): void;
}

/** A section's title row; a click folds or unfolds the section. */
export function SectionTitle({ title, open, onToggle }: SectionTitleProps) {
  return (
    <button type="button" className={open ? 'zq-section-title' : 'zq-section-title collapsed'} aria-expanded={open} onClick={onToggle}>
      <span className="zq-section-chevron" aria-hidden="true">
        ▾
      </span>
      <span>{title}</span>
    </button>
  );
}
