import type { ReactNode } from 'react';

export interface SvgProps {
  size?: number;
  strokeWidth?: number;
  className?: string;
  children: ReactNode;
}

/** A stroked line icon on a 24 × 24 grid. */
export function Svg({ size = 24, strokeWidth = 1.6, className, children }: SvgProps) {
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}
