export { FilesScreen } from './FilesScreen';
export { PasteButton } from './PasteButton';
export { mainDropHandlers } from './mainDrop';
export { useWindowFileDrop } from './useWindowFileDrop';
export { FilesView, SelectionRects } from './FilesView';
export { ContextMenu } from './ContextMenu';
export { PreviewDialog } from './PreviewDialog';
export { dropTargetHandlers } from './dropTarget';
export { browserShortcuts, BrowserOverlays } from './overlays';
