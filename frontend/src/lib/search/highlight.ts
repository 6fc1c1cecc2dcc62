/** A line cut around one match: the text before, the match and the text after. */
export interface HighlightParts {
  before: string;
  match: string;
  after: string;
}

/**
 * Cuts `line` at the match offsets, counted in code points (as the back end counts
 * them), so a character outside the BMP stays whole. Offsets are clamped to the line.
 */
export function splitByCodePoints(line: string, start: number, end: number): HighlightParts {
  const points = Array.from(line);
  const from = Math.max(0, Math.min(start, points.length));
  const to = Math.max(from, Math.min(end, points.length));
  return {
    before: points.slice(0, from).join(''),
    match: points.slice(from, to).join(''),
    after: points.slice(to).join(''),
  };
}
