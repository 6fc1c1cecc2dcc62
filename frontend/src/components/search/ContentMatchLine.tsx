import { matchLineFor } from '../../lib/search';
import { useAppState } from '../../lib/state';

/** In a listing row: the file's first match of the content search held, marked, with the count of the others. */
export function ContentMatchLine({ path }: { path: string }) {
  const results = useAppState((s) => s.contentSearchResults);
  const line = matchLineFor(results, path);
  if (!line) return null;
  return (
    <span className="zq-content-match" title={line.tooltip} data-content-match="">
      L{line.lineNumber}: {line.before}
      <mark>{line.match}</mark>
      {line.after}
      {line.more > 0 && ` +${line.more}`}
    </span>
  );
}
