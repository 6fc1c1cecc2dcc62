/** A focused, hidden passphrase field; Enter submits. */
export function PassphraseField({
  value,
  placeholder,
  onChange,
  onEnter,
}: {
  value: string;
  placeholder: string;
  onChange(v: string): void;
  onEnter(): void;
}) {
  return (
    <input
      className="zq-modal-input"
      type="password"
      autoFocus
      value={value}
      placeholder={placeholder}
      aria-label={placeholder}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={(e) => e.key === 'Enter' && onEnter()}
    />
  );
}
