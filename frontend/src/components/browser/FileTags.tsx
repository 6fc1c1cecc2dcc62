import { useAppState } from '../../lib/state';

/** The tag chips of one entry: every tag, in list order, whose files include its path. */
export function FileTags({ path }: { path: string }) {
  const tags = useAppState((s) => s.tags);
  const tagFiles = useAppState((s) => s.tagFiles);
  const mine = tags.filter((tag) => tagFiles[tag.label]?.includes(path));
  if (mine.length === 0) return null;
  return (
    <span className="zq-file-tags">
      {mine.map((tag) => (
        <span key={tag.label} className={`zq-file-tag ${tag.color}`}>
          {tag.label}
        </span>
      ))}
    </span>
  );
}
