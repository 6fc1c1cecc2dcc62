import { useAppState, useT } from '../../lib/state';

const PARTICLES = 6;

/** The animated figure with a text line, an optional second line and three dots. */
export function AiMascot({ text, sub }: { text: string; sub?: string }) {
  return (
    <div className="zq-ai-mascot" data-mascot="">
      <div className="zq-ai-mascot-particles" aria-hidden="true">
        {Array.from({ length: PARTICLES }, (_, i) => (
          <span key={i} />
        ))}
      </div>
      <div className="zq-ai-mascot-body" aria-hidden="true">
        <div className="zq-ai-mascot-head">
          <div className="zq-ai-mascot-antenna">
            <div className="zq-ai-mascot-antenna-ball" />
          </div>
          <div className="zq-ai-mascot-face">
            <div className="zq-ai-mascot-eye zq-ai-mascot-eye-l" />
            <div className="zq-ai-mascot-eye zq-ai-mascot-eye-r" />
            <div className="zq-ai-mascot-mouth" />
          </div>
        </div>
        <div className="zq-ai-mascot-torso">
          <div className="zq-ai-mascot-arm zq-ai-mascot-arm-l" />
          <div className="zq-ai-mascot-screen">
            <div className="zq-ai-mascot-pulse" />
          </div>
          <div className="zq-ai-mascot-arm zq-ai-mascot-arm-r" />
        </div>
        <div className="zq-ai-mascot-feet">
          <div className="zq-ai-mascot-foot" />
          <div className="zq-ai-mascot-foot" />
        </div>
      </div>
      <div className="zq-ai-mascot-text">{text}</div>
      {sub && <div className="zq-ai-mascot-sub">{sub}</div>}
      <div className="zq-ai-mascot-dots" aria-hidden="true">
        <span />
        <span />
        <span />
      </div>
    </div>
  );
}

/** Whether the main area shows the busy figure: a semantic search or an index build runs. */
export function useMainMascotShown(): boolean {
  const searching = useAppState((s) => s.semanticSearching);
  const building = useAppState((s) => s.indexBuilding);
  return searching || building;
}

/** The main area's busy figure: the build's progress while one runs, else "Analyzing…". */
export function MainMascot() {
  const t = useT();
  const building = useAppState((s) => s.indexBuilding);
  const progress = useAppState((s) => s.indexProgressText);
  if (!building) return <AiMascot text={t('analyzing')} />;
  const label = t('aiSearchIndexing');
  return <AiMascot text={label} sub={progress !== label ? progress : undefined} />;
}
