// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle } from '../../test/fakeBridge';
import { setLocale } from '../../lib/i18n';
import { setShell } from '../../lib/shell';
import { AppProvider, createAppStore, openModal, type AppState, type AppStore } from '../../lib/state';
import type { VectorIndexStatus } from '../../lib/types';
import { ModalHost } from '../modals/ModalHost';
import { AiHub, IndexStatusWidget, MainMascot } from './index';

function status(roots: string[]): VectorIndexStatus {
  return {
    model_downloaded: true,
    tokenizer_downloaded: true,
    model_size: 2048,
    tokenizer_size: 1024,
    is_index_loaded: roots.length > 0,
    indexed_file_count: 12,
    indexed_chunk_count: 34,
    indexed_root: null,
    indexed_roots: roots.map((root) => ({ root, file_count: 12, chunk_count: 34 })),
  };
}

function renderPage(state: Partial<AppState> = {}) {
  const bridge = createFakeBridge({ get_vector_index_status: () => state.indexStatus ?? status([]) });
  setShell(bridge.shell);
  const store: AppStore = createAppStore({ currentPath: '/home/u', ...state });
  const view = render(
    <AppProvider store={store}>
      <div data-testid="elsewhere">elsewhere</div>
      <AiHub />
      <IndexStatusWidget />
      <ModalHost />
    </AppProvider>,
  );
  return { bridge, store, view };
}

beforeEach(() => setLocale('en', null));
afterEach(() => {
  cleanup();
  setShell(null);
});

describe('AI popover', () => {
  it('opens from its button, asks for the status, and closes on a press outside, on Escape and on the button', async () => {
    const { bridge, store } = renderPage();
    const button = screen.getByRole('button', { name: 'AI Assistant' });
    fireEvent.click(button);
    await act(() => settle());
    expect(screen.getByRole('dialog', { name: 'AI Assistant' })).toBeTruthy();
    expect(bridge.commands('get_vector_index_status')).toHaveLength(1);

    fireEvent.mouseDown(screen.getByRole('dialog', { name: 'AI Assistant' }));
    expect(store.get().aiHubOpen).toBe(true);
    fireEvent.mouseDown(screen.getByTestId('elsewhere'));
    expect(store.get().aiHubOpen).toBe(false);

    fireEvent.click(button);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(store.get().aiHubOpen).toBe(false);

    fireEvent.click(button);
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(store.get().aiHubOpen).toBe(false);
  });

  it('lists the indexed folders by their last part with their counts', async () => {
    renderPage({ indexStatus: status(['/Users/x/Projects/']), aiHubOpen: true });
    const row = document.querySelector('[data-index-root="/Users/x/Projects/"]') as HTMLElement;
    expect(within(row).getByTitle('/Users/x/Projects/').textContent).toBe('Projects');
    expect(row.textContent).toContain('12 files · 34 chunks');
    expect(screen.getByText('Rebuild Index')).toBeTruthy();
    expect(screen.getByText('12 files indexed · 34 chunks')).toBeTruthy();
  });

  it('disables the build buttons while a build runs and shows its progress', () => {
    renderPage({ indexStatus: status([]), aiHubOpen: true, indexBuilding: true, indexProgressText: 'Creating index… 1/4 (25%)' });
    const hub = screen.getByRole('dialog', { name: 'AI Assistant' });
    expect((hub.querySelector('[data-action="hub-build"]') as HTMLButtonElement).disabled).toBe(true);
    expect((hub.querySelector('[data-action="hub-add-root"]') as HTMLButtonElement).disabled).toBe(true);
    expect((hub.querySelector('[data-action="hub-status"]') as HTMLButtonElement).textContent).toBe('Creating index… 1/4 (25%)');
  });
});

describe('index build dialog and sidebar block', () => {
  it('"Background" closes the dialog while the sidebar keeps the progress', () => {
    const { store } = renderPage({ indexBuilding: true, indexProgressPercent: 40, indexProgressText: 'Creating index… 4/10 (40%)' });
    act(() => openModal(store, 'ai-search-index-build'));
    fireEvent.click(screen.getByText('Background'));
    expect(store.get().modal).toBeNull();
    const block = document.querySelector('[data-region="index-status"]') as HTMLElement;
    expect(within(block).getByText('Creating index… 4/10 (40%)')).toBeTruthy();
    act(() => store.set({ indexProgressPercent: 70, indexProgressText: 'Creating index… 7/10 (70%)' }));
    expect(within(block).getByRole('progressbar').getAttribute('aria-valuenow')).toBe('70');
  });

  it.each([
    ['idle', {}, 'Not built, click to create'],
    ['loaded', { indexStatus: status(['/a']) }, '12 files · 34 chunks'],
  ])('the sidebar block when %s', (_name, state, text) => {
    renderPage(state);
    const block = document.querySelector('[data-region="index-status"]') as HTMLElement;
    expect(block.textContent).toContain(text);
  });

  it('the log link opens the log without opening the popover', async () => {
    const bridge = createFakeBridge({ get_index_log: () => '' });
    const { store } = renderPage({ indexStatus: status(['/a']) });
    setShell(bridge.shell);
    fireEvent.click(screen.getByText('Log'));
    await act(() => settle());
    expect(store.get()).toMatchObject({ modal: 'index-log', aiHubOpen: false });
    expect(screen.getByText('No log yet')).toBeTruthy();
  });
});

describe('model download dialog', () => {
  const missing = { ...status([]), model_downloaded: false, model_size: 0 };
  it.each([
    [
      'the model missing',
      { indexStatus: missing },
      ['Cancel', 'Download Model'],
      '⬜multilingual-e5-small Model (0 B)✅Tokenizer (1 KB)',
      null,
    ],
    [
      'no status yet',
      { indexStatus: null },
      ['Cancel', 'Download Model'],
      '⬜multilingual-e5-small Model (Not downloaded)⬜Tokenizer (Not downloaded)',
      null,
    ],
    [
      'a download running',
      {
        indexStatus: missing,
        modelDownloading: true,
        modelDownloadPercent: 7,
        modelDownloadFile: 'tokenizer' as const,
        modelDownloadSource: 'hf-mirror.com',
      },
      ['Cancel', 'Downloading…'],
      null,
      'Downloading tokenizer: 7%Source: hf-mirror.com',
    ],
    [
      'the model there',
      { indexStatus: status([]) },
      ['Close', 'Build Index'],
      '✅multilingual-e5-small Model (2 KB)✅Tokenizer (1 KB)',
      null,
    ],
  ])('with %s', (_name, state, buttons, lines, progress) => {
    const { store } = renderPage(state);
    act(() => openModal(store, 'ai-search-model-download'));
    const dialog = document.querySelector('[data-dialog="model-download"]') as HTMLElement;
    expect([...dialog.querySelectorAll('.zq-modal-btns button')].map((b) => b.textContent)).toEqual(buttons);
    if (lines !== null) expect(dialog.querySelector('.zq-semantic-status')?.textContent).toBe(lines);
    expect(dialog.querySelector('[data-download-progress]')?.textContent ?? null).toBe(progress);
  });

  it('goes on to the build dialog and starts the build of the current folder', async () => {
    const { bridge, store } = renderPage({ indexStatus: status([]) });
    act(() => openModal(store, 'ai-search-model-download'));
    fireEvent.click(screen.getByText('Build Index'));
    await act(() => settle());
    expect(store.get().modal).toBe('ai-search-index-build');
    expect(bridge.commands('build_vector_index').map((c) => c.args)).toEqual([{ root: '/home/u' }]);
  });
});

describe('busy figure', () => {
  it.each([
    [
      'a build with progress',
      { indexBuilding: true, indexProgressText: 'Creating index… 1/2 (50%)' },
      'Creating index…',
      'Creating index… 1/2 (50%)',
    ],
    ['a build not yet counting', { indexBuilding: true, indexProgressText: 'Creating index…' }, 'Creating index…', null],
    ['a semantic search', { semanticSearching: true }, 'Analyzing…', null],
  ])('%s', (_name, state, text, sub) => {
    const store = createAppStore(state);
    render(
      <AppProvider store={store}>
        <MainMascot />
      </AppProvider>,
    );
    expect(document.querySelector('.zq-ai-mascot-text')?.textContent).toBe(text);
    expect(document.querySelector('.zq-ai-mascot-sub')?.textContent ?? null).toBe(sub);
    expect(document.querySelectorAll('.zq-ai-mascot-eye')).toHaveLength(2);
  });
});
