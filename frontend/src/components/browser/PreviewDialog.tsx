import { assetUrl } from '../../lib/api';
import {
  useAppState,
  useAppStore,
  useStoreSelector,
  useT,
  closePreview,
  closePreviewData,
  openPreviewedInSystem,
  previewKind,
  previewMediaSettled,
} from '../../lib/state';
import { useEffect, useState } from 'react';

/** The preview dialog (key "preview"): media through the local-file protocol, text read by the back end. */
export function PreviewDialog() {
  const t = useT();
  const store = useAppStore();
  const browser = store.runtime.browser;
  const entry = useStoreSelector(browser, (s) => s.previewEntry);
  const text = useStoreSelector(browser, (s) => s.previewText);
  const loading = useStoreSelector(browser, (s) => s.previewLoading);
  const isMobile = useAppState((s) => s.isMobile);
  const [imageFailed, setImageFailed] = useState<string | null>(null);
  // Leaving the dialog by any way (the backdrop too) clears the preview.
  useEffect(() => () => closePreviewData(store), [store]);
  if (entry === null || isMobile) return null;

  const kind = previewKind(entry.kind);
  const close = () => closePreview(store);
  const settled = () => previewMediaSettled(store);
  const mediaBounds = { maxWidth: '100%', maxHeight: '60vh' };

  let content;
  if (kind === 'image') {
    content = (
      <img
        src={assetUrl(entry.path)}
        alt={imageFailed === entry.path ? t('cannotLoadContent') : entry.name}
        loading="lazy"
        style={{ ...mediaBounds, opacity: loading ? 0.5 : 1 }}
        onLoad={settled}
        onError={() => {
          setImageFailed(entry.path);
          settled();
        }}
      />
    );
  } else if (kind === 'video') {
    content = <video src={assetUrl(entry.path)} controls style={mediaBounds} onLoadedData={settled} onError={settled} />;
  } else if (kind === 'audio') {
    content = <audio src={assetUrl(entry.path)} controls onLoadedData={settled} onError={settled} />;
  } else if (kind === 'text') {
    content = loading ? (
      <div className="zq-preview-loading">{t('loading')}</div>
    ) : text !== null ? (
      <pre className="zq-preview-text">{text}</pre>
    ) : (
      <div className="zq-preview-loading">{t('cannotLoadContent')}</div>
    );
  } else if (kind === 'pdf') {
    content = <div className="zq-preview-loading">{t('pdfUseSystemApp')}</div>;
  } else {
    content = <div className="zq-preview-loading">{t('previewNotSupported')}</div>;
  }

  const title = t('previewTitle', { name: entry.name });
  return (
    <div className="zq-modal" role="dialog" aria-label={title} onClick={(e) => e.stopPropagation()}>
      <button type="button" className="zq-modal-close" aria-label={t('close')} title={t('close')} onClick={close}>
        ✕
      </button>
      <div className="zq-modal-title">{title}</div>
      <div className="zq-preview-content">{content}</div>
      <div className="zq-modal-btns">
        <button type="button" className="zq-btn" onClick={close}>
          {t('close')}
        </button>
        <button type="button" className="zq-btn primary" onClick={() => openPreviewedInSystem(store, entry)}>
          {t('openWithSystemApp')}
        </button>
      </div>
    </div>
  );
}
