/** The application's mark: a star inside a box, drawn on the brand tile. */
export function Logo({ title }: { title: string }) {
  return (
    <svg className="zq-logo" viewBox="0 0 24 24" role="img" aria-label={title}>
      <title>{title}</title>
      <path d="M4 8.5 12 4l8 4.5v7L12 20l-8-4.5z" fill="none" stroke="currentColor" strokeWidth="1.7" strokeLinejoin="round" />
      <path d="m12 7.6 1.2 2.6 2.8.3-2.1 1.9.6 2.8L12 13.8l-2.5 1.4.6-2.8L8 10.5l2.8-.3z" fill="currentColor" />
    </svg>
  );
}
