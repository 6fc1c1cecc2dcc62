/**
 * The animated assistant figure shown while an AI search, an index build or a
 * classification runs: rising particles, the figure, a line, a sub-line and
 * three dots. Its whole motion lives in the stylesheet.
 */
export function AiMascot({ text, sub }: { text: string; sub?: string }) {
  return (
    <div className="zq-ai-mascot" role="status" aria-live="polite">
      <div className="zq-mascot-particles" aria-hidden="true">
        {[0, 1, 2, 3, 4, 5].map((i) => (
          <span key={i} className="zq-mascot-particle" />
        ))}
      </div>
      <div className="zq-mascot-figure" aria-hidden="true">
        <div className="zq-mascot-antenna" />
        <div className="zq-mascot-head">
          <div className="zq-mascot-eyes">
            <span className="zq-mascot-eye">
              <span className="zq-mascot-pupil" />
            </span>
            <span className="zq-mascot-eye">
              <span className="zq-mascot-pupil" />
            </span>
          </div>
          <div className="zq-mascot-mouth" />
        </div>
        <div className="zq-mascot-torso">
          <span className="zq-mascot-arm left" />
          <span className="zq-mascot-screen">
            <span className="zq-mascot-screen-dot" />
          </span>
          <span className="zq-mascot-arm right" />
        </div>
        <div className="zq-mascot-feet">
          <span className="zq-mascot-foot" />
          <span className="zq-mascot-foot" />
        </div>
      </div>
      <div className="zq-mascot-text">{text}</div>
      {sub && <div className="zq-mascot-sub">{sub}</div>}
      <div className="zq-mascot-dots" aria-hidden="true">
        <span />
        <span />
        <span />
      </div>
    </div>
  );
}
