import { percent } from '../../lib/classify';
import { useAppState, useAppStore, useT, confirmPlan, leaveClassification, startClassification, viewTaggedFiles } from '../../lib/state';
import type { ClassifyPlan } from '../../lib/types';
import type { Screen } from '../app/screen';
import { AiMascot } from '../ai/AiMascot';
import { ResultPanel } from '../common/ResultPanel';
import { ModeSegment, type ModeChoice } from './ModeSegment';
import { PlanGroups } from './PlanGroups';

const MODES: ModeChoice[] = [
  ['tag', '🏷️ ', 'tagMode'],
  ['move', '📦 ', 'moveMode'],
];

/** The header's actions: the mode switch and the confirmation while reviewing, the way out once tagged. */
function HeaderActions() {
  const t = useT();
  const store = useAppStore();
  const plan = useAppState((s) => s.classifyPlan);
  const classifying = useAppState((s) => s.classifying);
  const done = useAppState((s) => s.classifyDone);
  const mode = useAppState((s) => s.classifyMode);
  const executing = useAppState((s) => s.classifyExecuting);
  if (plan === null || classifying) return null;
  if (done) {
    return (
      <div className="zq-result-actions zq-classify-actions">
        <button type="button" className="zq-btn" data-action="view-tagged" onClick={() => void viewTaggedFiles(store)}>
          📁 {t('viewTaggedFiles')}
        </button>
        <button type="button" className="zq-btn primary" data-action="classify-done" onClick={() => leaveClassification(store)}>
          {t('done')}
        </button>
      </div>
    );
  }
  return (
    <div className="zq-result-actions zq-classify-actions">
      <ModeSegment modes={MODES} attribute="data-plan-mode" title={t('switchMode')} />
      <button type="button" className="zq-btn primary" data-action="confirm-plan" disabled={executing} onClick={() => confirmPlan(store)}>
        ✓ {t(mode === 'tag' ? 'confirmAddTags' : 'confirmMoveFiles')}
      </button>
    </div>
  );
}

/** The busy figure while the plan is computed, with the files done so far. */
function Analyzing() {
  const t = useT();
  const progress = useAppState((s) => s.classifyProgress);
  return (
    <div className="zq-classify-busy" data-classifying="">
      <AiMascot
        text={progress ? `${t('aiAnalyzing')} ${progress.processed}/${progress.total}` : t('aiAnalyzing')}
        sub={t(progress?.phase === 'encode' ? 'aiEncodingHint' : 'aiAnalyzingHint')}
      />
    </div>
  );
}

function Failed({ error }: { error: string }) {
  const t = useT();
  const store = useAppStore();
  return (
    <div className="zq-ai-failure" role="alert" data-classify-error="">
      <div className="zq-ai-failure-title">⚠️ {t('aiFailed')}</div>
      <div className="zq-ai-failure-message">{error}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={() => leaveClassification(store)}>
          {t('backToFileList')}
        </button>
        <button type="button" className="zq-btn" data-action="retry-classify" onClick={() => void startClassification(store)}>
          {t('retry')}
        </button>
      </div>
    </div>
  );
}

function TaggedBanner() {
  const t = useT();
  const store = useAppStore();
  const tagged = useAppState((s) => s.taggedCategory);
  return (
    <div className="zq-classify-banner zq-classify-done" data-tagged="">
      <strong>✅ {t('tagsAdded')}</strong>
      <div>{t('tagsAddedDesc', { tag: tagged ?? t('sectionTags') })}</div>
      <button type="button" className="zq-btn" onClick={() => void viewTaggedFiles(store)}>
        {t('viewTaggedFiles')}
      </button>
    </div>
  );
}

function Summary({ plan }: { plan: ClassifyPlan }) {
  const t = useT();
  const mode = useAppState((s) => s.classifyMode);
  const avg = plan.confidence_avg;
  return (
    <>
      <div className="zq-figures zq-classify-summary">
        <div>
          <strong data-figure="files">{plan.total_files}</strong> {t('fileCount')}
        </div>
        <div>
          <strong data-figure="categories">{Object.keys(plan.categories).length}</strong> {t('categoryCount')}
        </div>
        <div>
          <strong data-figure="confidence">{avg === null ? '—' : `${percent(avg)}%`}</strong> {t('avgConfidence')}
        </div>
      </div>
      <div className="zq-classify-reminder">{mode === 'tag' ? `🏷️ ${t('tagModeDesc')}` : `📦 ${t('moveModeDesc')}`}</div>
    </>
  );
}

/** The plan under review, the run that makes it, or its failure. */
function ClassifyContent() {
  const t = useT();
  const store = useAppStore();
  const plan = useAppState((s) => s.classifyPlan);
  const classifying = useAppState((s) => s.classifying);
  const error = useAppState((s) => s.classifyError);
  const done = useAppState((s) => s.classifyDone);
  if (plan === null && !classifying && error === '') return null;
  return (
    <ResultPanel
      view="ai-classify"
      className="zq-classify-view"
      title={
        <>
          <span className="zq-classify-badge">AI</span> {t('aiPlanPreview')}
        </>
      }
      onBack={() => leaveClassification(store)}
      backAction="classify-back"
      extra={<HeaderActions />}
    >
      {classifying && <Analyzing />}
      {!classifying && plan === null && error !== '' && <Failed error={error} />}
      {!classifying && plan !== null && (
        <>
          {error !== '' && (
            <div className="zq-error" role="alert" data-classify-error="">
              {error}
            </div>
          )}
          {done ? <TaggedBanner /> : <Summary plan={plan} />}
          <PlanGroups plan={plan} />
        </>
      )}
    </ResultPanel>
  );
}

export const ClassifyScreen: Screen = { Content: ClassifyContent };
