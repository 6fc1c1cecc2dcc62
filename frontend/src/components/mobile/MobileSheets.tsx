import { useAppState } from '../../lib/state';
import { LocationsSheet } from './LocationsSheet';
import { MoreSheet } from './MoreSheet';
import { TagsSheet } from './TagsSheet';

/** The sheet that `mobileSheet` names, in the touch layout only. */
export function MobileSheets() {
  const isMobile = useAppState((s) => s.isMobile);
  const sheet = useAppState((s) => s.mobileSheet);
  if (!isMobile || sheet === null) return null;
  if (sheet === 'locations') return <LocationsSheet />;
  if (sheet === 'tags') return <TagsSheet />;
  return <MoreSheet />;
}
