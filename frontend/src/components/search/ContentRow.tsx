import { splitByCodePoints } from '../../lib/search';
import type { FileContentSearchResult } from '../../lib/types';
import { SmallFileIcon } from '../icons';

/** One content match: the file, its line number and the line with the match marked. */
export function ContentRow({ result, onOpen }: { result: FileContentSearchResult; onOpen: () => void }) {
  const parts = splitByCodePoints(result.line_content, result.match_start, result.match_end);
  return (
    <div className="zq-content-row" data-content-path={result.path} onClick={onOpen}>
      <SmallFileIcon path={result.path} name={result.name} />
      <div className="zq-content-row-text">
        <div className="zq-content-row-name">
          {result.name}
          {result.line_number > 0 && <span className="zq-content-row-line">:{result.line_number}</span>}
        </div>
        <div className="zq-content-row-match">
          {parts.before}
          <mark>{parts.match}</mark>
          {parts.after}
        </div>
      </div>
    </div>
  );
}
