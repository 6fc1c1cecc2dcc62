import type { TextKey } from '../../lib/i18n';
import {
  closeModal,
  CUSTOM_SCHEME_MAX,
  useAppState,
  useAppStore,
  useT,
  type ClassifyStrategy,
  setCustomScheme,
  startClassification,
  chooseStrategy,
} from '../../lib/state';
import { ModalFrame } from '../fileops/ModalFrame';
import { ModeSegment, type ModeChoice } from './ModeSegment';

interface StrategyCard {
  strategy: ClassifyStrategy;
  icon: string;
  name: TextKey;
  desc: TextKey;
  badge?: TextKey | 'AI';
}

const CARDS: StrategyCard[] = [
  { strategy: 'by-type', icon: '📂', name: 'byType', desc: 'byTypeDesc', badge: 'recommended' },
  { strategy: 'by-topic', icon: '🧠', name: 'byTopic', desc: 'byTopicDesc', badge: 'AI' },
  { strategy: 'by-time', icon: '🕐', name: 'byTime', desc: 'byTimeDesc' },
  { strategy: 'custom', icon: '✏️', name: 'strategyCustom', desc: 'strategyCustomDesc', badge: 'AI' },
];

const MODES: ModeChoice[] = [
  ['tag', '🏷️ ', 'onlyAddTags'],
  ['move', '📦 ', 'moveToFolder'],
];

/** How to classify the current folder and what to do with the plan; the choices stay for next time. */
export function StrategyDialog() {
  const t = useT();
  const store = useAppStore();
  const strategy = useAppState((s) => s.classifyStrategy);
  const scheme = useAppState((s) => s.customSchemeText);
  const classifying = useAppState((s) => s.classifying);
  const blankScheme = strategy === 'custom' && scheme.trim() === '';
  return (
    <ModalFrame
      title={`✨ ${t('aiSmartOrganize')}`}
      name="ai-strategy"
      className="zq-modal-ai"
      footer={
        <div className="zq-modal-btns">
          <button type="button" className="zq-btn" onClick={() => closeModal(store)}>
            {t('cancel')}
          </button>
          <button
            type="button"
            className="zq-btn zq-strategy-start"
            data-action="start-analysis"
            disabled={classifying || blankScheme}
            onClick={() => void startClassification(store)}
          >
            {classifying ? t('analyzing') : `✨ ${t('startAnalysis')}`}
          </button>
        </div>
      }
      head={
        <span className="zq-strategy-head">
          <span className="zq-strategy-tile">✨</span>
          <span className="zq-strategy-title">{t('aiSmartOrganize')}</span>
        </span>
      }
    >
      <div className="zq-modal-text">{t('chooseMethod')}</div>
      <div className="zq-strategy-cards" role="radiogroup">
        {CARDS.map((card, i) => (
          <button
            key={card.strategy}
            type="button"
            role="radio"
            aria-checked={card.strategy === strategy}
            className={card.strategy === strategy ? 'zq-strategy-option active' : 'zq-strategy-option'}
            style={{ animationDelay: `${i * 0.05}s` }}
            data-strategy={card.strategy}
            onClick={() => chooseStrategy(store, card.strategy)}
          >
            <span className="zq-strategy-card-icon">{card.icon}</span>
            <span className="zq-strategy-card-text">
              <span className="zq-strategy-name">{t(card.name)}</span>
              <span className="zq-strategy-desc">{t(card.desc)}</span>
            </span>
            {card.badge && (
              <span className={card.badge === 'AI' ? 'zq-strategy-badge ai' : 'zq-strategy-badge'}>
                {card.badge === 'AI' ? 'AI' : t(card.badge)}
              </span>
            )}
            <span className="zq-strategy-check" aria-hidden="true">
              ✓
            </span>
          </button>
        ))}
      </div>
      {strategy === 'custom' && (
        <div className="zq-scheme-editor">
          <textarea
            className="zq-scheme-input"
            rows={5}
            maxLength={CUSTOM_SCHEME_MAX}
            value={scheme}
            placeholder={t('customSchemePlaceholder')}
            aria-label={t('strategyCustom')}
            data-custom-scheme=""
            onChange={(e) => setCustomScheme(store, e.target.value)}
          />
          <div className="zq-scheme-hint">{t('customSchemeHint')}</div>
        </div>
      )}
      <div className="zq-strategy-mode zq-strategy-modes">
        <span>{t('afterOrganize')}</span>
        <ModeSegment modes={MODES} attribute="data-mode" />
      </div>
    </ModalFrame>
  );
}
