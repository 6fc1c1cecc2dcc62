import { afterEach, describe, expect, it } from 'vitest';
import { createFakeBridge, settle } from '../../../../test/fakeBridge';
import { setShell } from '../../../shell';
import { createAppStore } from '../../appStore';
import { acknowledgeMobileIntro, finishOnboarding, openFirstRunDialogs, setOnboardingStep } from './operations';

const HOME = '/home/u';
const ONBOARDING = '/home/u/.sorvanta/config/onboarding_done';
const INTRO = '/home/u/.sorvanta/config/mobile_intro_done';

/** A back end whose folders are `present`; `create_dir` adds to them unless it is refused. */
function backend(present: string[], refuse = false) {
  const folders = new Set(present);
  const bridge = createFakeBridge({
    get_file_info: ({ path }) => {
      if (!folders.has(String(path))) throw `IO error: not found: ${path}`;
      return { name: '', path, is_dir: true, size: 0, modified: 0 };
    },
    create_dir: ({ path }) => {
      if (refuse) throw 'IO error: permission denied';
      folders.add(String(path));
      return null;
    },
  });
  setShell(bridge.shell);
  return { bridge, folders };
}

describe('first-run dialogs', () => {
  afterEach(() => setShell(null));

  it.each([
    ['no marker on a desktop', [], false, 'onboarding'],
    ['the onboarding marker on a desktop', [ONBOARDING], false, null],
    ['no marker on a desktop, whatever the mobile intro', [INTRO], false, 'onboarding'],
    ['no marker on a mobile device: the introduction comes first', [], true, 'mobile-intro'],
    ['only the onboarding marker on a mobile device', [ONBOARDING], true, 'mobile-intro'],
    ['only the introduction marker on a mobile device', [INTRO], true, 'onboarding'],
    ['both markers on a mobile device', [ONBOARDING, INTRO], true, null],
  ])('with %s opens %s', async (_name, present, mobile, expected) => {
    backend(present);
    const store = createAppStore({ onboardingStep: 2 });
    await openFirstRunDialogs(store, HOME, mobile);
    expect(store.get().modal).toBe(expected);
    if (expected === 'onboarding') expect(store.get().onboardingStep).toBe(0);
  });

  it('finishing the onboarding closes it and creates the config folder, then the marker', async () => {
    const { bridge, folders } = backend([]);
    const store = createAppStore({ modal: 'onboarding', homePath: HOME });
    await finishOnboarding(store);
    expect(store.get().modal).toBeNull();
    expect(bridge.commands('create_dir').map((c) => c.args.path)).toEqual(['/home/u/.sorvanta/config', ONBOARDING]);
    expect(folders.has(ONBOARDING)).toBe(true);
    await openFirstRunDialogs(store, HOME, false);
    expect(store.get().modal).toBeNull();
  });

  it('acknowledging the mobile introduction leaves its own marker', async () => {
    const { bridge } = backend([]);
    const store = createAppStore({ modal: 'mobile-intro', homePath: HOME });
    await acknowledgeMobileIntro(store);
    expect(store.get().modal).toBeNull();
    expect(bridge.commands('create_dir').map((c) => c.args.path)).toEqual(['/home/u/.sorvanta/config', INTRO]);
  });

  it('a refused folder is silent: no marker is tried, and the wizard shows again', async () => {
    const { bridge } = backend([], true);
    const store = createAppStore({ modal: 'onboarding', homePath: HOME });
    await finishOnboarding(store);
    await settle();
    expect(bridge.commands('create_dir')).toHaveLength(1);
    expect(store.get().modal).toBeNull();
    await openFirstRunDialogs(store, HOME, false);
    expect(store.get().modal).toBe('onboarding');
  });

  it('keeps the wizard step within its three steps', () => {
    const store = createAppStore();
    for (const [asked, kept] of [
      [1, 1],
      [5, 2],
      [-1, 0],
    ]) {
      setOnboardingStep(store, asked);
      expect(store.get().onboardingStep).toBe(kept);
    }
  });
});
