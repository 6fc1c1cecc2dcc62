import { useAppState } from '../../lib/state';

/** The busy line (with a spinner) and the message line, floating above the page. */
export function MessageLines() {
  const busy = useAppState((s) => s.busyMessage);
  const toast = useAppState((s) => s.toastMessage);
  return (
    <>
      {busy !== '' && (
        <div className="zq-toast busy" role="status">
          <span className="zq-toast-spinner" aria-hidden="true" />
          {busy}
        </div>
      )}
      {toast !== '' && (
        <div className="zq-toast" role="status">
          {toast}
        </div>
      )}
    </>
  );
}
