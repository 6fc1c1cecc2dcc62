import { kindOfName } from '../../lib/kinds';
import { splitByCodePoints } from '../../lib/search';
import { openEntry, useAppState, useAppStore } from '../../lib/state';
import type { FileContentSearchResult, FileEntry } from '../../lib/types';
import { contextMenuHandlers } from '../browser/entryHandlers';
import { SmallFileIcon } from '../icons';

/** The file a content match stands for when it is opened or its context menu shown. */
export function contentMatchEntry(result: FileContentSearchResult): FileEntry {
  return { path: result.path, name: result.name, kind: kindOfName(result.path), is_dir: false, size: 0, modified: 0 };
}

/**
 * One content match: the file, its line number and the line with the match marked. A
 * click opens the file with its application; the context menu (a long press on a phone)
 * is the file's.
 */
export function ContentRow({ result }: { result: FileContentSearchResult }) {
  const store = useAppStore();
  const isMobile = useAppState((s) => s.isMobile);
  const parts = splitByCodePoints(result.line_content, result.match_start, result.match_end);
  const entry = contentMatchEntry(result);
  return (
    <div
      className="zq-content-row"
      data-content-path={result.path}
      title={result.line_content}
      onClick={() => void openEntry(store, entry)}
      {...contextMenuHandlers(store, entry, isMobile)}
    >
      <SmallFileIcon path={result.path} name={result.name} />
      <div className="zq-content-row-text">
        <div className="zq-content-match-head">
          {result.name} <span className="zq-content-match-line">L{result.line_number}</span>
        </div>
        <div className="zq-content-match-snippet">
          {parts.before}
          <mark>{parts.match}</mark>
          {parts.after}
        </div>
      </div>
    </div>
  );
}
