export { Sidebar } from './Sidebar';
export { VolumeMenu } from './VolumeMenu';
export { TagEditMenu } from './TagEditMenu';
export { NewTagDialog, TagDeleteConfirm, ClearAllTagsConfirm } from './TagDialogs';
export { ScopeDropdown } from './ScopeDropdown';
