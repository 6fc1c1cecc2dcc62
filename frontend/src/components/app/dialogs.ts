import type { ComponentType } from 'react';
import type { ModalKey } from '../../lib/state';
import { IndexBuildDialog } from '../ai/IndexBuildDialog';
import { IndexLogDialog } from '../ai/IndexLogDialog';
import { ModelDownloadDialog } from '../ai/ModelDownloadDialog';
import { PreviewDialog } from '../browser/PreviewDialog';
import { MoveConfirmDialog } from '../classify/MoveConfirmDialog';
import { StrategyDialog } from '../classify/StrategyDialog';
import { EncZipDialog } from '../fileops/EncZipDialog';
import { DeleteConfirmDialog, HashDialog, NewFolderDialog, ZipDecryptDialog } from '../fileops/EntryDialogs';
import { TrashDialog } from '../fileops/TrashDialog';
import { OnboardingDialog } from '../firstrun/OnboardingDialog';
import { UpdateDialog } from '../firstrun/UpdateDialog';
import { MobileIntroDialog } from '../mobile/MobileIntroDialog';
import { SettingsDialog } from '../mobile/SettingsDialog';

/**
 * The dialogs of the modal switch by key, beside the screens: every key of the
 * switch has its dialog here, and a new dialog plugs in here and nowhere else.
 */
export const DIALOGS: Record<ModalKey, ComponentType> = {
  onboarding: OnboardingDialog,
  'mobile-intro': MobileIntroDialog,
  'update-available': UpdateDialog,
  settings: SettingsDialog,
  'new-folder': NewFolderDialog,
  'delete-confirm': DeleteConfirmDialog,
  'zip-decrypt': ZipDecryptDialog,
  'enc-zip': EncZipDialog,
  hash: HashDialog,
  trash: TrashDialog,
  preview: PreviewDialog,
  'ai-search-model-download': ModelDownloadDialog,
  'ai-search-index-build': IndexBuildDialog,
  'index-log': IndexLogDialog,
  'ai-strategy': StrategyDialog,
  'classify-move-confirm': MoveConfirmDialog,
};
