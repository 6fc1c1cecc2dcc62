export { AiHub } from './AiHub';
export { AiMascot, MainMascot, useMainMascotShown } from './AiMascot';
export { IndexStatusWidget } from './IndexStatusWidget';
export { IndexBuildDialog } from './IndexBuildDialog';
export { IndexLogDialog } from './IndexLogDialog';
export { ModelDownloadDialog } from './ModelDownloadDialog';
