import { mkdtempSync, mkdirSync, writeFileSync, symlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// @ts-expect-error plain JavaScript module without types
import { startRelay } from './relay.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

describe('relay', () => {
  let relay: { url: string; close(): Promise<void> };
  let dir: string;

  beforeAll(async () => {
    dir = mkdtempSync(path.join(tmpdir(), 'relay-test-'));
    mkdirSync(path.join(dir, 'dist', 'assets'), { recursive: true });
    writeFileSync(path.join(dir, 'dist', 'index.html'), '<!doctype html><div id="root"></div>');
    writeFileSync(path.join(dir, 'dist', 'assets', 'index-abc.js'), 'console.log(1)');
    writeFileSync(path.join(dir, 'secret.txt'), 'outside dist');
    writeFileSync(path.join(dir, 'pic.png'), Buffer.from('0123456789'));
    symlinkSync(path.join(dir, 'pic.png'), path.join(dir, 'link.png'));
    relay = await startRelay({
      headless: path.join(here, 'fake-headless.mjs'),
      dist: path.join(dir, 'dist'),
      port: 0,
      host: '127.0.0.1',
      pickFolder: '/picked',
      extra: [],
    });
  });

  afterAll(async () => {
    await relay?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  const ipc = async (cmd: string, args: unknown = {}) => {
    const res = await fetch(relay.url + 'ipc', { method: 'POST', body: JSON.stringify({ id: 1, cmd, args }) });
    return res.json();
  };

  it('serves the page and its assets with the security policy', async () => {
    const page = await fetch(relay.url);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toMatch(/^text\/html/);
    expect(page.headers.get('content-security-policy')).toContain("default-src 'self'");
    expect(await page.text()).toContain('id="root"');
    const js = await fetch(relay.url + 'assets/index-abc.js');
    expect(js.headers.get('content-type')).toMatch(/^text\/javascript/);
  });

  it.each(['assets/..%2Fsecret.txt', 'assets/%2E%2E%2F%2E%2E%2Fsecret.txt', 'assets/', 'secret.txt', 'assets/missing.js'])(
    'refuses %s outside the built files',
    async (p) => {
      const res = await fetch(relay.url + p);
      expect(res.status).toBe(404);
    },
  );

  it.each([
    ['echo', { path: '/a', n: [1, 2] }, { ok: { path: '/a', n: [1, 2] } }],
    ['fail', { path: '/nope' }, { err: 'Not found: /nope' }],
    ['no_such', {}, { err: 'unknown command no_such' }],
  ])('forwards %s to the back end and returns its answer', async (cmd, args, answer) => {
    expect(await ipc(cmd, args)).toEqual(answer);
  });

  it('matches answers that come back out of order', async () => {
    const [late, quick] = await Promise.all([ipc('late'), ipc('echo', { q: 1 })]);
    expect(late).toEqual({ ok: 'late' });
    expect(quick).toEqual({ ok: { q: 1 } });
  });

  it('answers the shell plugin calls itself and records them', async () => {
    expect(await ipc('plugin:window|show')).toEqual({ ok: null });
    expect(await ipc('plugin:window|set_title', { title: 'Sorvanta' })).toEqual({ ok: null });
    expect(await ipc('plugin:dialog|open', { directory: true, multiple: false })).toEqual({ ok: '/picked' });
    expect(await ipc('plugin:opener|open_path', { path: '/x' })).toEqual({ ok: null });
    expect(await ipc('plugin:fs|read_file', { path: '/etc/passwd' })).toEqual({
      err: 'plugin command not allowed: plugin:fs|read_file',
    });
    const state = await (await fetch(relay.url + '__relay/state')).json();
    expect(state).toMatchObject({ shown: true, title: 'Sorvanta', opened: [{ path: '/x' }] });
  });

  it.each([
    ['not JSON', 'nope'],
    ['no command', JSON.stringify({ id: 1, args: {} })],
    ['args not an object', JSON.stringify({ id: 1, cmd: 'echo', args: [1] })],
  ])('rejects a request with %s', async (_l, body) => {
    const res = await fetch(relay.url + 'ipc', { method: 'POST', body });
    expect(res.status).toBe(400);
    expect(await res.json()).toHaveProperty('err');
  });

  it('streams back-end events to the page', async () => {
    const ctl = new AbortController();
    const res = await fetch(relay.url + 'events', { signal: ctl.signal });
    expect(res.headers.get('content-type')).toBe('text/event-stream');
    const reader = res.body!.getReader();
    await reader.read(); // the connection comment
    const payload = { task_id: 3, entries: [{ name: 'a<b>.txt' }] };
    await ipc('emit_then_answer', { event: 'kind-files-partial', payload });
    let text = '';
    while (!text.includes('\n\n')) text += new TextDecoder().decode((await reader.read()).value);
    ctl.abort();
    const data = text.split('\n').find((l) => l.startsWith('data: '))!;
    expect(JSON.parse(data.slice(6))).toEqual({ event: 'kind-files-partial', payload });
  });

  it('serves local regular files read-only, with byte ranges', async () => {
    const file = encodeURIComponent(path.join(dir, 'pic.png'));
    const whole = await fetch(relay.url + 'asset/' + file);
    expect(whole.status).toBe(200);
    expect(whole.headers.get('content-type')).toBe('image/png');
    expect(await whole.text()).toBe('0123456789');
    const part = await fetch(relay.url + 'asset/' + file, { headers: { range: 'bytes=2-4' } });
    expect(part.status).toBe(206);
    expect(part.headers.get('content-range')).toBe('bytes 2-4/10');
    expect(await part.text()).toBe('234');
    const tail = await fetch(relay.url + 'asset/' + file, { headers: { range: 'bytes=-3' } });
    expect(await tail.text()).toBe('789');
    const beyond = await fetch(relay.url + 'asset/' + file, { headers: { range: 'bytes=20-' } });
    expect(beyond.status).toBe(416);
    const put = await fetch(relay.url + 'asset/' + file, { method: 'PUT', body: 'x' });
    expect(put.status).toBe(405);
  });

  it.each([
    ['a folder', () => dir, 404],
    ['a missing file', () => path.join(dir, 'missing.png'), 404],
    ['a relative path', () => 'pic.png', 400],
    ['a device', () => '/dev/zero', 404],
  ])('refuses %s on the asset route', async (_l, p, status) => {
    const res = await fetch(relay.url + 'asset/' + encodeURIComponent(p()));
    expect(res.status).toBe(status);
  });

  it('follows a link to a regular file', async () => {
    const res = await fetch(relay.url + 'asset/' + encodeURIComponent(path.join(dir, 'link.png')));
    expect(res.status).toBe(200);
  });

  it('fails pending and later calls once the back end has gone', async () => {
    const crashed = await ipc('crash');
    expect(crashed.err).toMatch(/^back end exited/);
    expect((await ipc('echo', {})).err).toMatch(/^back end exited/);
  });
});
