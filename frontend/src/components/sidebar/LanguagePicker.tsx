import { activationKeys } from '../../lib/activationKeys';
import { LOCALE_INFO, currentLocale } from '../../lib/i18n';
import { changeLanguage, toggleLanguagePicker, useAppState, useAppStore, useT } from '../../lib/state';

/** The seven languages; choosing one re-renders the page in it at once. */
export function LanguagePicker() {
  const t = useT();
  const store = useAppStore();
  const open = useAppState((s) => s.languagePickerOpen);
  const collapsed = useAppState((s) => s.sidebarCollapsed);
  const current = currentLocale();
  const toggle = () => toggleLanguagePicker(store);

  const list = (
    <div className={collapsed ? 'zq-lang-dropdown zq-lang-dropdown-collapsed' : 'zq-lang-dropdown'} role="listbox">
      {LOCALE_INFO.map((l) => (
        <div
          key={l.code}
          className={`zq-lang-item${collapsed ? ' zq-lang-item-sm' : ''}${l.code === current ? ' active' : ''}`}
          role="option"
          aria-selected={l.code === current}
          lang={l.code}
          title={l.name}
          tabIndex={0}
          onClick={() => changeLanguage(store, l.code)}
          {...activationKeys(() => changeLanguage(store, l.code))}
        >
          <span className="zq-lang-flag">{l.flag}</span>
          {!collapsed && <span className="zq-lang-name">{l.name}</span>}
          {!collapsed && l.code === current && <span className="zq-lang-check">✓</span>}
        </div>
      ))}
    </div>
  );

  if (collapsed) {
    return (
      <div className={open ? 'zq-lang-picker open' : 'zq-lang-picker'} data-region="language">
        <button type="button" className="zq-lang-collapsed" title={t('language')} aria-label={t('language')} onClick={toggle}>
          🌐
        </button>
        {open && list}
      </div>
    );
  }
  return (
    <div className={open ? 'zq-lang-picker open' : 'zq-lang-picker'} data-region="language">
      <button type="button" className="zq-lang-trigger" aria-expanded={open} onClick={toggle}>
        <span className="zq-lang-trigger-icon">🌐</span>
        <span className="zq-lang-trigger-label">{t('language')}</span>
        <span className="zq-lang-trigger-arrow">▾</span>
      </button>
      {open && list}
    </div>
  );
}
