import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../../lib/i18n';

interface Props {
  /** Names the part in the page (`data-failed`), for tests and for the console line. */
  part: string;
  /** A part drawn over the page (a dialog, a menu) shows its failure over the page too. */
  floating?: boolean;
  /** Called by the failure's Close button; the part is drawn again afterwards. */
  onClose?: () => void;
  children?: ReactNode;
}

interface State {
  error: Error | null;
}

/**
 * Keeps an exception in one part of the page inside that part: instead of the part it
 * shows what failed, and the rest of the window goes on working. Give it a `key` that
 * changes when the part is opened anew (another screen, another dialog) to start afresh.
 */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.warn(`${this.props.part} failed: ${error.message}`, info.componentStack);
  }

  private close = () => {
    this.props.onClose?.();
    this.setState({ error: null });
  };

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div
        className={this.props.floating ? 'zq-boundary floating' : 'zq-boundary'}
        role="alert"
        data-failed={this.props.part}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="zq-boundary-title">{t('partFailed')}</div>
        <div className="zq-boundary-message">{error.message}</div>
        {this.props.onClose && (
          <button type="button" className="zq-btn" onClick={this.close}>
            {t('close')}
          </button>
        )}
      </div>
    );
  }
}
