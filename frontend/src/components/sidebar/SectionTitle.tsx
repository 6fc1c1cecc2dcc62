export interface SectionTitleProps {
  title: string;
  open: boolean;
  onToggle(): void;
}

/** A section's title row; a click folds or unfolds the section. */
export function SectionTitle({ title, open, onToggle }: SectionTitleProps) {
  return (
    <div
      className={open ? 'zq-section-title' : 'zq-section-title collapsed'}
      role="button"
      tabIndex={0}
      aria-expanded={open}
      onClick={onToggle}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          onToggle();
        }
      }}
    >
      <span className="zq-section-chevron" aria-hidden="true">
        ▾
      </span>
      <span>{title}</span>
    </div>
  );
}
