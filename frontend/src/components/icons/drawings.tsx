import type { ReactNode } from 'react';

/** Line drawings on a 24 × 24 grid, stroked in the current colour. */

const PAGE = (
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5" />
  </>
);

function labelledPage(label: string, fontSize: number): ReactNode {
  return (
    <>
      {PAGE}
      <text
        x="12"
        y="17.2"
        textAnchor="middle"
        fontSize={fontSize}
        fontWeight="800"
        fontFamily="Inter, -apple-system, 'Segoe UI', sans-serif"
        fill="currentColor"
        stroke="none"
      >
        {label}
      </text>
    </>
  );
}

export const KIND_DRAWINGS: Record<string, ReactNode> = {
  folder: <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
  image: (
    <>
      <rect x="3" y="4" width="18" height="16" rx="2" />
      <circle cx="9" cy="9.5" r="1.6" />
      <path d="M21 15.5 16 11l-9 9" />
    </>
  ),
  video: (
    <>
      <rect x="3" y="6" width="13" height="12" rx="2" />
      <path d="m16 10.5 5-3v9l-5-3z" />
    </>
  ),
  audio: (
    <>
      <path d="M9 18V5l11-2v13" />
      <circle cx="6.5" cy="18" r="2.5" />
      <circle cx="17.5" cy="16" r="2.5" />
    </>
  ),
  pdf: labelledPage('PDF', 5.2),
  word: labelledPage('W', 7),
  ofd: labelledPage('OFD', 5.2),
  xps: labelledPage('XPS', 5.2),
  spreadsheet: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2" />
      <path d="M4 9h16M4 15h16M10 9v12" />
    </>
  ),
  presentation: (
    <>
      <rect x="3" y="4" width="18" height="12" rx="1.5" />
      <path d="M12 16v4M8 20h8M7 12l3-3 2 2 4-4" />
    </>
  ),
  archive: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2" />
      <path d="M11 3v2h2v2h-2v2h2v2h-2v2" />
      <rect x="10" y="14" width="4" height="4" rx="1" />
    </>
  ),
  text: (
    <>
      {PAGE}
      <path d="M9 12h6M9 15.5h6M9 8.5h2" />
    </>
  ),
  document: (
    <>
      {PAGE}
      <path d="M9 13h6M9 16.5h4" />
    </>
  ),
  other: PAGE,
  app: (
    <>
      <rect x="4" y="4" width="7" height="7" rx="1.5" />
      <rect x="13" y="4" width="7" height="7" rx="1.5" />
      <rect x="4" y="13" width="7" height="7" rx="1.5" />
      <rect x="13" y="13" width="7" height="7" rx="1.5" />
    </>
  ),
  log: (
    <>
      {PAGE}
      <path d="M8.5 11.5h.01M11 11.5h4.5M8.5 15h.01M11 15h4.5" />
    </>
  ),
  database: (
    <>
      <ellipse cx="12" cy="6" rx="7" ry="3" />
      <path d="M5 6v12c0 1.7 3.1 3 7 3s7-1.3 7-3V6" />
      <path d="M5 12c0 1.7 3.1 3 7 3s7-1.3 7-3" />
    </>
  ),
};

export const NAV_DRAWINGS: Record<string, ReactNode> = {
  home: (
    <>
      <path d="M3 10.5 12 3l9 7.5" />
      <path d="M5 9v11h5v-6h4v6h5V9" />
    </>
  ),
  desktop: (
    <>
      <rect x="3" y="4" width="18" height="12" rx="2" />
      <path d="M8 20h8M12 16v4" />
    </>
  ),
  documents: (
    <>
      {PAGE}
      <path d="M9 13h6M9 16.5h6" />
    </>
  ),
  downloads: (
    <>
      <path d="M12 4v11M7 10.5l5 5 5-5" />
      <path d="M4 17v2a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-2" />
    </>
  ),
  pictures: KIND_DRAWINGS.image,
  music: KIND_DRAWINGS.audio,
  movies: (
    <>
      <rect x="3" y="4" width="18" height="16" rx="2" />
      <path d="M7 4v16M17 4v16M3 9h4M3 15h4M17 9h4M17 15h4" />
    </>
  ),
  cloud: <path d="M7 18h10.5a4 4 0 0 0 .6-7.95A6 6 0 0 0 6.3 10.2 3.9 3.9 0 0 0 7 18z" />,
  server: (
    <>
      <rect x="3" y="4" width="18" height="7" rx="1.5" />
      <rect x="3" y="13" width="18" height="7" rx="1.5" />
      <path d="M7 7.5h.01M7 16.5h.01" />
    </>
  ),
  trash: (
    <>
      <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13" />
      <path d="M10 11v5M14 11v5" />
    </>
  ),
  star: <path d="m12 3 2.8 5.7 6.2.9-4.5 4.4 1.1 6.2L12 17.3 6.4 20.2l1.1-6.2L3 9.6l6.2-.9z" />,
};

export const BUTTON_DRAWINGS: Record<string, ReactNode> = {
  'build-index': (
    <>
      <path d="M11 3l1.6 4.2L17 9l-4.4 1.8L11 15l-1.6-4.2L5 9l4.4-1.8z" />
      <path d="M18 14l.8 2.2L21 17l-2.2.8L18 20l-.8-2.2L15 17l2.2-.8z" />
    </>
  ),
  open: (
    <>
      <path d="M14 4h6v6M20 4l-9 9" />
      <path d="M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5" />
    </>
  ),
  rename: (
    <>
      <path d="M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16z" />
      <path d="m13.5 6.5 4 4" />
    </>
  ),
  copy: (
    <>
      <rect x="9" y="9" width="11" height="11" rx="2" />
      <path d="M5 15V6a2 2 0 0 1 2-2h8" />
    </>
  ),
  paste: (
    <>
      <rect x="6" y="4" width="12" height="17" rx="2" />
      <path d="M9 4V3h6v1M9 11h6M9 15h4" />
    </>
  ),
  cut: (
    <>
      <circle cx="6" cy="18" r="3" />
      <circle cx="18" cy="18" r="3" />
      <path d="M8.1 15.9 18 4M15.9 15.9 6 4" />
    </>
  ),
  move: (
    <>
      <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
      <path d="M9 13h6M13 10.5l2.5 2.5-2.5 2.5" />
    </>
  ),
  compress: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2" />
      <path d="M12 3v3M12 8v2M12 12v2" />
      <path d="m9 17 3 2 3-2" />
    </>
  ),
  decompress: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2" />
      <path d="M12 3v3M12 8v2M12 12v2" />
      <path d="m9 19 3-2 3 2" />
    </>
  ),
  encrypt: (
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 8 0v3" />
    </>
  ),
  decrypt: (
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 7.7-1.5" />
    </>
  ),
  hash: <path d="M9 4 7 20M17 4l-2 16M4 9h17M3 15h17" />,
  delete: NAV_DRAWINGS.trash,
  restore: (
    <>
      <path d="M4 12a8 8 0 1 0 2.3-5.7L4 8.5" />
      <path d="M4 4v4.5h4.5" />
    </>
  ),
};
