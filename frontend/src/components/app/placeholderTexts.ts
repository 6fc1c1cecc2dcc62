/** English texts of the page skeleton, until the text tables take over. */
export const SKELETON_TEXTS = {
  appName: 'Sorvanta',
  welcomeDesc: 'AI-Powered Smart File Manager',
  sectionLocations: 'Locations',
  sectionVolumes: 'Disks & Storage',
  sectionTags: 'Tags',
  localStorage: 'Local Storage',
  goUp: 'Go Up',
  viewList: 'List View',
  viewGrid: 'Grid View',
  viewTree: 'Tree View',
  privacyLocal: 'Your files never leave this device · 100% local',
  items: 'items',
  colName: 'Name',
  colSize: 'Size',
  colModified: 'Modified',
  sidebar: 'Sidebar',
} as const;
