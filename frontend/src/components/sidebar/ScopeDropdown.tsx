import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { activationKeys } from '../../lib/activationKeys';
import { scopeOptions, useT, type StorageScope } from '../../lib/state';
import type { VolumeInfo } from '../../lib/types';
import { scopeMenuPlacement, type MenuPlacement } from './scopeMenu';

export interface ScopeDropdownProps {
  value: StorageScope;
  volumes: readonly VolumeInfo[];
  onChange(scope: StorageScope): void;
}

/** Choice of the storage scope: home, each volume, all fixed volumes. */
export function ScopeDropdown({ value, volumes, onChange }: ScopeDropdownProps) {
  const t = useT();
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const options = scopeOptions(volumes);
  const current = options.find((o) => o.value === value)?.label ?? t('storageHomeDir');

  useEffect(() => {
    if (!placement) return;
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node;
      if (button.current?.contains(target) || menu.current?.contains(target)) return;
      setPlacement(null);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setPlacement(null);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [placement]);

  const toggle = () => {
    if (placement || !button.current) {
      setPlacement(null);
      return;
    }
    const r = button.current.getBoundingClientRect();
    setPlacement(
      scopeMenuPlacement({ left: r.left, top: r.top, bottom: r.bottom, width: r.width }, options.length, {
        width: window.innerWidth,
        height: window.innerHeight,
      }),
    );
  };

  return (
    <>
      <button
        ref={button}
        type="button"
        className="zq-drive-select"
        title={t('storageScopeLabel')}
        aria-haspopup="listbox"
        aria-expanded={placement !== null}
        onClick={(e) => {
          e.stopPropagation();
          toggle();
        }}
      >
        <span className="zq-drive-select-label">{current}</span>
        <span className="zq-drive-select-chev" aria-hidden="true">
          ▾
        </span>
      </button>
      {placement &&
        createPortal(
          <div
            ref={menu}
            className="zq-scope-menu"
            role="listbox"
            style={{ position: 'fixed', ...placement }}
            onClick={(e) => e.stopPropagation()}
          >
            {options.map((o) => {
              const choose = () => {
                setPlacement(null);
                if (o.value !== value) onChange(o.value);
              };
              return (
                <div
                  key={`${o.value}`}
                  className={o.value === value ? 'zq-scope-item active' : 'zq-scope-item'}
                  role="option"
                  aria-selected={o.value === value}
                  tabIndex={0}
                  onClick={choose}
                  {...activationKeys(choose)}
                >
                  <span className="zq-scope-item-label">{o.label}</span>
                  {o.value === value && <span aria-hidden="true">✓</span>}
                </div>
              );
            })}
          </div>,
          document.body,
        )}
    </>
  );
}
