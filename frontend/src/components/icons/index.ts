export { FileIcon, GridFileIcon, SmallFileIcon, type IconEntry } from './FileIcon';
export { KindIcon, iconKind } from './KindIcon';
export { NavIcon, navIconType } from './NavIcon';
export { ButtonIcon } from './ButtonIcon';
