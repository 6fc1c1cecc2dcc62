import { MODAL_DIALOGS } from '../modals/ModalHost';
import { IndexBuildDialog } from './IndexBuildDialog';
import { IndexLogDialog } from './IndexLogDialog';
import { ModelDownloadDialog } from './ModelDownloadDialog';

export { AiHub } from './AiHub';
export { AiMascot, MainMascot, useMainMascotShown } from './AiMascot';
export { classifyEntry, plugClassifyEntry, type ClassifyEntry, type ClassifyMode } from './classifyEntry';
export { IndexStatusWidget } from './IndexStatusWidget';

MODAL_DIALOGS['ai-search-model-download'] = ModelDownloadDialog;
MODAL_DIALOGS['ai-search-index-build'] = IndexBuildDialog;
MODAL_DIALOGS['index-log'] = IndexLogDialog;
