import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fakeBridge';
import { createShell, PLUGIN } from './index';
import { createRelayTransport } from './relay';
import type { WebkitReceiver } from './webkit';

/** A window as the desktop shell presents it: the `ipc` handler records every message. */
function fakeWebkitWindow(protocol = 'sorvanta:') {
  const posted: string[] = [];
  const win = {
    location: { protocol, origin: 'sorvanta://localhost' },
    webkit: { messageHandlers: { ipc: { postMessage: (m: string) => posted.push(m) } } },
  } as {
    location: { protocol: string; origin: string };
    webkit: { messageHandlers: { ipc: { postMessage(m: string): void } } };
    __SORVANTA_IPC__?: WebkitReceiver;
  };
  const sent = () => posted.map((m) => JSON.parse(m) as { id: number; cmd: string; args: Record<string, unknown> });
  const last = () => sent()[sent().length - 1];
  return { win, sent, last, ipc: () => win.__SORVANTA_IPC__! };
}

describe('WebKit bridge', () => {
  it('sends {id, cmd, args} as JSON text with a fresh numeric id per call', () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    expect(shell.kind).toBe('webkit');
    void shell.invoke('list_directory', { path: '/tmp' });
    void shell.invoke('list_volumes');
    const [a, b] = f.sent();
    expect(a).toEqual({ id: a.id, cmd: 'list_directory', args: { path: '/tmp' }, form: 'columns' });
    expect(b).toEqual({ id: b.id, cmd: 'list_volumes', args: {} });
    expect(typeof a.id).toBe('number');
    expect(a.id).not.toBe(b.id);
  });

  it('matches each answer to its own call, whatever the order of answers', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const first = shell.invoke('a');
    const second = shell.invoke('b');
    const [ra, rb] = f.sent();
    f.ipc().resolve(rb.id, true, { n: 2 });
    f.ipc().resolve(ra.id, true, [1]);
    await expect(first).resolves.toEqual([1]);
    await expect(second).resolves.toEqual({ n: 2 });
  });

  it.each([
    ['a plain error text', 'Not found: /x', 'Not found: /x'],
    ['a non-string error', { code: 3 }, '{"code":3}'],
    ['no error value', null, 'unknown error'],
  ])('rejects with the error string for %s', async (_label, value, text) => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const call = shell.invoke('rename_item', { oldPath: '/a', newName: 'b' });
    f.ipc().resolve(f.last().id, false, value);
    await expect(call).rejects.toBe(text);
  });

  it('resolves a call only once and ignores answers for unknown ids', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const call = shell.invoke('x');
    const id = f.last().id;
    f.ipc().resolve(id + 1000, false, 'stray');
    f.ipc().resolve(id, true, 'first');
    f.ipc().resolve(id, false, 'second');
    await expect(call).resolves.toBe('first');
  });

  it('answers null for a result that is absent', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const call = shell.invoke('create_dir', { path: '/a' });
    f.ipc().resolve(f.last().id, true, undefined);
    await expect(call).resolves.toBeNull();
  });

  it('fails a call whose message cannot be posted', async () => {
    const f = fakeWebkitWindow();
    f.win.webkit.messageHandlers.ipc.postMessage = () => {
      throw new Error('handler gone');
    };
    const shell = createShell(f.win);
    await expect(shell.invoke('x')).rejects.toBe('handler gone');
  });

  it('maps the plugin operations to their commands and arguments', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const answerAll = (value: unknown) => f.sent().forEach((r) => f.ipc().resolve(r.id, true, value));
    const ops: [() => Promise<unknown>, string, Record<string, unknown>][] = [
      [() => shell.window.show(), PLUGIN.windowShow, {}],
      [() => shell.window.setTitle('Sorvanta'), PLUGIN.windowSetTitle, { title: 'Sorvanta' }],
      [() => shell.dialog.openFolder({ title: 'Pick' }), PLUGIN.dialogOpen, { directory: true, multiple: false, title: 'Pick' }],
      [() => shell.dialog.openFolder(), PLUGIN.dialogOpen, { directory: true, multiple: false }],
      [() => shell.opener.openPath('/a b'), PLUGIN.openPath, { path: '/a b' }],
      [() => shell.opener.openUrl('https://x.test/'), PLUGIN.openUrl, { url: 'https://x.test/' }],
      [() => shell.process.restart(), PLUGIN.restart, {}],
    ];
    for (const [op, cmd, args] of ops) {
      const done = op();
      expect(f.last()).toMatchObject({ cmd, args });
      expect(Object.keys(f.last().args).sort()).toEqual(Object.keys(args).sort());
      answerAll(null);
      await done;
    }
  });

  it.each([
    ['/chosen/folder', '/chosen/folder'],
    [null, null],
    ['', null],
    [['/first', '/second'], '/first'],
  ])('the folder picker turns %j into %j', async (answer, chosen) => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const pick = shell.dialog.openFolder();
    f.ipc().resolve(f.last().id, true, answer);
    await expect(pick).resolves.toBe(chosen);
  });

  it('makes local-file URLs of the asset protocol', () => {
    const shell = createShell(fakeWebkitWindow().win);
    expect(shell.convertFileSrc('/Users/me/a b#1.png')).toBe('asset://localhost/%2FUsers%2Fme%2Fa%20b%231.png');
  });
});

describe('events over the WebKit bridge', () => {
  async function listening() {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const answerPending = async () => {
      await settle();
      for (const r of f.sent()) f.ipc().resolve(r.id, true, null);
      await settle();
    };
    return { f, shell, answerPending };
  }

  it('subscribes once per event name and resolves after the shell acknowledged it', async () => {
    const { f, shell, answerPending } = await listening();
    let resolved = false;
    const p = shell
      .listen('index-progress', () => {})
      .then((u) => {
        resolved = true;
        return u;
      });
    await settle();
    expect(resolved).toBe(false);
    void shell.listen('index-progress', () => {});
    await answerPending();
    await p;
    expect(resolved).toBe(true);
    expect(f.sent().filter((r) => r.cmd === PLUGIN.eventListen)).toEqual([
      { id: expect.any(Number), cmd: PLUGIN.eventListen, args: { event: 'index-progress' } },
    ]);
  });

  it('hands each payload to the handlers of its event only', async () => {
    const { f, shell, answerPending } = await listening();
    const a = vi.fn();
    const b = vi.fn();
    const other = vi.fn();
    const subs = Promise.all([
      shell.listen('kind-files-partial', a),
      shell.listen('kind-files-partial', b),
      shell.listen('duplicates-partial', other),
    ]);
    await answerPending();
    await subs;
    f.ipc().emit('kind-files-partial', { task_id: 1, entries: [] });
    f.ipc().emit('no-such-event', { x: 1 });
    expect(a).toHaveBeenCalledWith({ task_id: 1, entries: [] });
    expect(b).toHaveBeenCalledOnce();
    expect(other).not.toHaveBeenCalled();
  });

  it('keeps delivering to the other handlers when one throws', async () => {
    const { f, shell, answerPending } = await listening();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const good = vi.fn();
    const subs = Promise.all([
      shell.listen('e', () => {
        throw new Error('boom');
      }),
      shell.listen('e', good),
    ]);
    await answerPending();
    await subs;
    f.ipc().emit('e', 5);
    expect(good).toHaveBeenCalledWith(5);
  });

  it('hands on a batch of answers and events in the order the shell sent them', async () => {
    const { f, shell, answerPending } = await listening();
    const seen: unknown[] = [];
    const subs = Promise.all([
      shell.listen('duplicates-partial', (p) => seen.push(['groups', p])),
      shell.listen('duplicates-progress', (p) => seen.push(['progress', p])),
    ]);
    await answerPending();
    await subs;
    const call = shell.invoke('find_duplicates', { root: '/r', taskId: 1 });
    const id = f.last().id;
    void call.then((v) => seen.push(['answer', v]));
    f.ipc().deliver(
      JSON.stringify([
        { event: 'duplicates-progress', payload: { task_id: 1, scanned: 1 } },
        { event: 'duplicates-partial', payload: { task_id: 1, groups: ['a\u2028</script>'] } },
        { id, ok: true, value: { total_groups: 1 } },
        { event: 'duplicates-partial', payload: { task_id: 1, groups: ['late'] } },
      ]),
    );
    await settle();
    expect(seen).toEqual([
      ['progress', { task_id: 1, scanned: 1 }],
      ['groups', { task_id: 1, groups: ['a\u2028</script>'] }],
      ['groups', { task_id: 1, groups: ['late'] }],
      ['answer', { total_groups: 1 }],
    ]);
  });

  it.each([
    ['an error answer', [{ id: 0, ok: false, value: 'Not found: /x' }], 'Not found: /x'],
    ['an answer with no value', [{ id: 0, ok: true }], null],
  ])('settles a call from %s in a batch', async (_label, messages, expected) => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const call = shell.invoke('x').then(
      (v) => ['ok', v],
      (e) => ['err', e],
    );
    f.ipc().deliver(JSON.stringify(messages.map((m) => ({ ...m, id: f.last().id }))));
    expect(await call).toEqual([messages[0].ok ? 'ok' : 'err', expected]);
  });

  it('rebuilds a listing sent in columns into the entries, and leaves other answers as sent', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const listing = shell.invoke('list_directory', { path: '/d' });
    const listingId = f.last().id;
    const other = shell.invoke('list_recent');
    const otherId = f.last().id;
    const failed = shell.invoke('list_directory', { path: '/gone' }).catch((e: unknown) => ['err', e]);
    const failedId = f.last().id;
    const columns = { folder: '/d/', rows: ['sub', 1, 4096, 7, 0, 'é "x".txt', 0, 12, 9, 1], kinds: ['folder', 'text'] };
    f.ipc().deliver(
      JSON.stringify([
        { id: listingId, ok: true, value: columns },
        { id: otherId, ok: true, value: columns },
        { id: failedId, ok: false, value: 'Not found: /gone' },
      ]),
    );
    expect(await listing).toEqual([
      { name: 'sub', path: '/d/sub', is_dir: true, size: 4096, modified: 7, kind: 'folder' },
      { name: 'é "x".txt', path: '/d/é "x".txt', is_dir: false, size: 12, modified: 9, kind: 'text' },
    ]);
    expect(await other).toEqual(columns);
    expect(await failed).toEqual(['err', 'Not found: /gone']);
  });

  it('takes a listing answered as records as it is', async () => {
    const f = fakeWebkitWindow();
    const shell = createShell(f.win);
    const listing = shell.invoke('list_directory', { path: '/d' });
    const records = [{ name: 'a', path: '/d/a', is_dir: false, size: 1, modified: 2, kind: 'other' }];
    f.ipc().deliver(JSON.stringify([{ id: f.last().id, ok: true, value: records }]));
    expect(await listing).toEqual(records);
  });

  it("passes each message of a batch through whatever replaced the receiver's emit", async () => {
    const { f, shell, answerPending } = await listening();
    const page = vi.fn();
    const subs = shell.listen('e', page);
    await answerPending();
    await subs;
    const taken: unknown[] = [];
    const ipc = f.ipc();
    const pageEmit = ipc.emit;
    ipc.emit = (name, payload) => (name === 'mine' ? taken.push(payload) : pageEmit.call(ipc, name, payload));
    ipc.deliver(
      JSON.stringify([
        { event: 'mine', payload: 1 },
        { event: 'e', payload: 2 },
      ]),
    );
    expect(taken).toEqual([1]);
    expect(page).toHaveBeenCalledWith(2);
  });

  it('keeps going after a message whose handler throws, and drops a batch that is not JSON', async () => {
    const { f, shell, answerPending } = await listening();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const good = vi.fn();
    const subs = Promise.all([shell.listen('bad', () => undefined), shell.listen('good', good)]);
    await answerPending();
    await subs;
    const ipc = f.ipc();
    const pageEmit = ipc.emit;
    ipc.emit = (name, payload) => {
      if (name === 'bad') throw new Error('boom');
      pageEmit.call(ipc, name, payload);
    };
    ipc.deliver(
      JSON.stringify([
        { event: 'bad', payload: 1 },
        { event: 'good', payload: 2 },
      ]),
    );
    ipc.deliver('[{"event":');
    expect(good).toHaveBeenCalledExactlyOnceWith(2);
    expect(error).toHaveBeenCalledTimes(2);
  });

  it('unsubscribes from the shell when the last handler of a name goes, once', async () => {
    const { f, shell, answerPending } = await listening();
    const h1 = vi.fn();
    const h2 = vi.fn();
    const subs = Promise.all([shell.listen('enc-zip-progress', h1), shell.listen('enc-zip-progress', h2)]);
    await answerPending();
    const [u1, u2] = await subs;
    u1();
    u1();
    expect(f.sent().some((r) => r.cmd === PLUGIN.eventUnlisten)).toBe(false);
    f.ipc().emit('enc-zip-progress', { done: 1, total: 2 });
    expect(h1).not.toHaveBeenCalled();
    expect(h2).toHaveBeenCalledOnce();
    u2();
    expect(f.sent().filter((r) => r.cmd === PLUGIN.eventUnlisten)).toEqual([
      { id: expect.any(Number), cmd: PLUGIN.eventUnlisten, args: { event: 'enc-zip-progress' } },
    ]);
    f.ipc().emit('enc-zip-progress', { done: 2, total: 2 });
    expect(h2).toHaveBeenCalledOnce();
  });

  it('a refused subscription rejects and a later one asks again', async () => {
    const { f, shell } = await listening();
    const first = shell.listen('x', () => {});
    await settle();
    f.ipc().resolve(f.last().id, false, 'not allowed');
    await expect(first).rejects.toBe('not allowed');
    const second = shell.listen('x', () => {});
    await settle();
    expect(f.last()).toMatchObject({ cmd: PLUGIN.eventListen, args: { event: 'x' } });
    f.ipc().resolve(f.last().id, true, null);
    await expect(second).resolves.toBeTypeOf('function');
  });
});

describe('choice of implementation', () => {
  it.each([
    ['http:', 'relay'],
    ['https:', 'relay'],
    ['sorvanta:', 'webkit'],
  ])('a page loaded over %s uses the %s implementation', (protocol, kind) => {
    const f = fakeWebkitWindow(protocol);
    const win = { ...f.win, fetch: vi.fn() as unknown as typeof fetch };
    expect(createShell(win).kind).toBe(kind);
  });

  it('without a bridge every call fails instead of hanging', async () => {
    const shell = createShell({ location: { protocol: 'file:', origin: 'null' } });
    expect(shell.kind).toBe('none');
    await expect(shell.invoke('list_volumes')).rejects.toBe('IPC bridge unavailable');
  });
});

describe('relay transport', () => {
  class FakeEventSource {
    static last: FakeEventSource | null = null;
    readyState = 0;
    onopen: (() => void) | null = null;
    onmessage: ((m: MessageEvent) => void) | null = null;
    onerror: (() => void) | null = null;
    constructor(public url: string) {
      FakeEventSource.last = this;
    }
    open() {
      this.readyState = 1;
      this.onopen?.();
    }
    send(data: unknown) {
      this.onmessage?.({ data: JSON.stringify(data) } as MessageEvent);
    }
  }

  function relay(answer: (body: unknown) => unknown) {
    const bodies: unknown[] = [];
    const fetchFn = vi.fn(async (url: string, init: RequestInit) => {
      const body = JSON.parse(String(init.body));
      bodies.push({ url, body });
      return { json: async () => answer(body) } as Response;
    });
    const sink = { resolve: vi.fn(), emit: vi.fn() };
    const t = createRelayTransport(
      {
        fetch: fetchFn as unknown as typeof fetch,
        EventSource: FakeEventSource as unknown as typeof EventSource,
        base: 'http://127.0.0.1:9/',
      },
      sink,
    );
    return { t, sink, bodies };
  }

  it.each([
    [{ ok: { total: 3 } }, true, { total: 3 }],
    [{ ok: null }, true, null],
    [{ err: 'IO error: denied' }, false, 'IO error: denied'],
  ])('posts the request to /ipc and passes on the answer %j', async (answer, ok, value) => {
    const r = relay(() => answer);
    r.t.post({ id: 4, cmd: 'disk_info', args: { path: '/' } });
    await settle();
    expect(r.bodies).toEqual([{ url: 'http://127.0.0.1:9/ipc', body: { id: 4, cmd: 'disk_info', args: { path: '/' } } }]);
    expect(r.sink.resolve).toHaveBeenCalledWith(4, ok, value);
  });

  it('fails the call when the relay cannot be reached', async () => {
    const sink = { resolve: vi.fn(), emit: vi.fn() };
    const t = createRelayTransport(
      { fetch: (() => Promise.reject(new TypeError('Failed to fetch'))) as unknown as typeof fetch, base: 'http://h/' },
      sink,
    );
    t.post({ id: 1, cmd: 'x', args: {} });
    await settle();
    expect(sink.resolve).toHaveBeenCalledWith(1, false, 'Failed to fetch');
  });

  it('is ready for events once the event stream is open, and dispatches its messages', async () => {
    const r = relay(() => ({ ok: null }));
    let ready = false;
    void r.t.eventsReady().then(() => (ready = true));
    await settle();
    expect(ready).toBe(false);
    const es = FakeEventSource.last!;
    expect(es.url).toBe('http://127.0.0.1:9/events');
    es.open();
    await settle();
    expect(ready).toBe(true);
    es.send({ event: 'duplicates-progress', payload: { task_id: 2, phase: 'walk' } });
    expect(r.sink.emit).toHaveBeenCalledWith('duplicates-progress', { task_id: 2, phase: 'walk' });
  });

  it('serves local files from the relay', () => {
    const r = relay(() => ({ ok: null }));
    expect(r.t.assetUrl('/tmp/a b.png')).toBe('http://127.0.0.1:9/asset/%2Ftmp%2Fa%20b.png');
  });
});
