// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeBridge } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, type AppState } from '../../lib/state';
import { AiHub } from './AiHub';

function showHub(state: Partial<AppState>) {
  setShell(createFakeBridge({}).shell);
  const store = createAppStore({ aiHubOpen: true, ...state });
  const view = render(
    <AppProvider store={store}>
      <AiHub />
    </AppProvider>,
  );
  const q = (selector: string) => view.container.querySelector(selector) as HTMLButtonElement;
  return { store, q };
}

describe("the AI assistant's classification card", () => {
  beforeEach(() => setLocale('en'));
  afterEach(() => {
    cleanup();
    setShell(null);
  });

  it('switches the classification mode that the plan view and the dialog use', () => {
    const { store, q } = showHub({ currentPath: '/d' });
    fireEvent.click(q('[data-classify-mode="move"]'));
    expect(store.get().classifyMode).toBe('move');
    act(() => store.set({ classifyMode: 'tag' }));
    expect(q('[data-classify-mode="tag"]').getAttribute('aria-pressed')).toBe('true');
  });

  it('opens the strategy dialog for the current folder and waits while a classification runs', () => {
    const { store, q } = showHub({ currentPath: '/d' });
    fireEvent.click(q('[data-action="hub-classify"]'));
    expect(store.get().modal).toBe('ai-strategy');
    act(() => store.set({ modal: null, aiHubOpen: true, classifying: true }));
    expect(q('[data-action="hub-classify"]').disabled).toBe(true);
  });

  it('opens nothing without a current folder', () => {
    const { store, q } = showHub({ currentPath: null });
    fireEvent.click(q('[data-action="hub-classify"]'));
    expect(store.get().modal).toBeNull();
  });
});
