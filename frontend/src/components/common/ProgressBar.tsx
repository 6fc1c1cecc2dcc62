/** A thin progress bar at `percent` (0 to 100). */
export function ProgressBar({ percent }: { percent: number }) {
  const width = Math.max(0, Math.min(100, percent));
  return (
    <div className="zq-progress-bar" role="progressbar" aria-valuenow={width} aria-valuemin={0} aria-valuemax={100}>
      <div className="zq-progress-fill" style={{ width: `${width}%` }} />
    </div>
  );
}
