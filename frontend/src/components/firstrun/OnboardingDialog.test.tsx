// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore } from '../../lib/state';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { ModalHost } from '../modals/ModalHost';

function setup() {
  setLocale('en', null);
  const bridge = createFakeBridge({ create_dir: () => null });
  setShell(bridge.shell);
  const store = createAppStore({ modal: 'onboarding', homePath: '/home/u' });
  const view = render(
    <AppProvider store={store}>
      <ModalHost />
    </AppProvider>,
  );
  const q = (sel: string) => view.container.querySelector<HTMLElement>(sel);
  return { bridge, store, q };
}

describe('OnboardingDialog', () => {
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it('walks through its three steps and back', () => {
    const { q } = setup();
    const step = () => q('[data-dialog="onboarding"]')!.getAttribute('data-step');
    expect(q('.zq-onboarding-title')!.textContent).toBe('Welcome to Sorvanta');
    expect(q('[data-action="prev"]')).toBeNull();
    fireEvent.click(q('[data-action="next"]')!);
    expect(step()).toBe('1');
    expect(document.querySelectorAll('.zq-onboarding-feature')).toHaveLength(5);
    fireEvent.click(q('[data-action="prev"]')!);
    expect(step()).toBe('0');
    fireEvent.click(q('[data-action="next"]')!);
    fireEvent.click(q('[data-action="next"]')!);
    expect([step(), q('.zq-onboarding-title')!.textContent]).toEqual(['2', "You're All Set!"]);
    expect(q('[data-action="next"]')).toBeNull();
  });

  it.each([
    ['its ✕', '.zq-modal-close'],
    ['its backdrop', '.zq-modal-overlay'],
  ])('closed by %s it leaves no marker', async (_name, sel) => {
    const { q, store, bridge } = setup();
    fireEvent.click(q(sel)!);
    await act(() => settle());
    expect(store.get().modal).toBeNull();
    expect(bridge.commands('create_dir')).toHaveLength(0);
  });

  it('Get Started closes it and creates the marker', async () => {
    const { q, store, bridge } = setup();
    act(() => store.set({ onboardingStep: 2 }));
    fireEvent.click(q('[data-action="start"]')!);
    await act(() => settle());
    expect(store.get().modal).toBeNull();
    expect(bridge.commands('create_dir').map((c) => c.args.path)).toEqual([
      '/home/u/.sorvanta/config',
      '/home/u/.sorvanta/config/onboarding_done',
    ]);
  });
});
