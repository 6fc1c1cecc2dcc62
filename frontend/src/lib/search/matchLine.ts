import type { FileContentSearchResult } from '../types';
import { splitByCodePoints, type HighlightParts } from './highlight';

/** How many characters from the match's start the listing's match line shows. */
export const MATCH_LINE_SPAN = 60;

/** The first content match of a file as the listing shows it under a held content search. */
export interface MatchLine extends HighlightParts {
  lineNumber: number;
  /** Matches beyond the first. */
  more: number;
  /** Every match, "L<n>: <line>", one a line. */
  tooltip: string;
}

/**
 * The listing's line for `path`: the first match cut by code points, the text after it
 * ending 60 characters after the match's start; null when the file has no match.
 */
export function matchLineFor(results: readonly FileContentSearchResult[] | null, path: string): MatchLine | null {
  const matches = results?.filter((r) => r.path === path) ?? [];
  if (matches.length === 0) return null;
  const first = matches[0];
  const parts = splitByCodePoints(first.line_content, first.match_start, first.match_end);
  const keep = Math.max(0, MATCH_LINE_SPAN - Array.from(parts.match).length);
  return {
    before: parts.before,
    match: parts.match,
    after: Array.from(parts.after).slice(0, keep).join(''),
    lineNumber: first.line_number,
    more: matches.length - 1,
    tooltip: matches.map((m) => `L${m.line_number}: ${m.line_content}`).join('\n'),
  };
}
