#!/usr/bin/env node
// Loopback relay for browser tests: serves the built page over http and bridges its
// requests and events to `sorvanta-headless` (one JSON object per line on stdin/stdout).
//
//   node tests/relay.mjs --headless ../build/sorvanta-headless [--dist dist] [--port 0]
//        [--pick-folder /path] [-- extra arguments for the headless host]
//
// Prints "RELAY_URL=http://127.0.0.1:<port>/" once listening.
//
// Page side:  POST /ipc {id, cmd, args} -> {ok: value} | {err: text}
//             GET /events -> server-sent events, each data line {event, payload}
//             GET /asset/<encodeURIComponent(path)> -> a regular file, read-only (byte ranges)
// Test side:  GET /__relay/state -> what the page asked of the window, dialog, opener, process

import { spawn } from 'node:child_process';
import { createReadStream, promises as fsp } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const opts = { headless: null, dist: path.join(here, '..', 'dist'), port: 0, host: '127.0.0.1', pickFolder: null, extra: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) throw new Error(`missing value after ${a}`);
      return argv[++i];
    };
    if (a === '--') {
      opts.extra = argv.slice(i + 1);
      break;
    } else if (a === '--headless') opts.headless = next();
    else if (a === '--dist') opts.dist = next();
    else if (a === '--port') opts.port = Number(next());
    else if (a === '--host') opts.host = next();
    else if (a === '--pick-folder') opts.pickFolder = next();
    else throw new Error(`unknown argument ${a}`);
  }
  return opts;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.bmp': 'image/bmp',
  '.webp': 'image/webp',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.avif': 'image/avif',
  '.tif': 'image/tiff',
  '.tiff': 'image/tiff',
  '.heic': 'image/heic',
  '.heif': 'image/heif',
  '.mp4': 'video/mp4',
  '.m4v': 'video/mp4',
  '.webm': 'video/webm',
  '.mov': 'video/quicktime',
  '.mp3': 'audio/mpeg',
  '.wav': 'audio/wav',
  '.ogg': 'audio/ogg',
  '.opus': 'audio/ogg',
  '.flac': 'audio/flac',
  '.m4a': 'audio/mp4',
  '.txt': 'text/plain; charset=utf-8',
  '.pdf': 'application/pdf',
};

const typeOf = (p) => TYPES[path.extname(p).toLowerCase()] ?? 'application/octet-stream';

// Same shape as the desktop policy: page, bridge and local files only.
const CSP = "default-src 'self'; img-src 'self' data: blob:; media-src 'self' blob: data:";

function sendJson(res, status, value) {
  const body = JSON.stringify(value);
  res.writeHead(status, { 'content-type': 'application/json', 'cache-control': 'no-store' });
  res.end(body);
}

function sendText(res, status, text) {
  res.writeHead(status, { 'content-type': 'text/plain; charset=utf-8' });
  res.end(text);
}

function readBody(req, limit = 64 * 1024 * 1024) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > limit) {
        reject(new Error('request too large'));
        req.destroy();
      } else chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

/** Serves one regular file, honouring a single byte range. */
async function serveFile(req, res, file, extraHeaders = {}) {
  let st;
  try {
    st = await fsp.stat(file);
  } catch {
    return sendText(res, 404, 'not found');
  }
  if (!st.isFile()) return sendText(res, 404, 'not a regular file');
  const headers = { 'content-type': typeOf(file), 'accept-ranges': 'bytes', 'cache-control': 'no-store', ...extraHeaders };
  let start = 0;
  let end = st.size - 1;
  let status = 200;
  const range = req.headers.range;
  if (range) {
    const m = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
    if (!m || (m[1] === '' && m[2] === '')) {
      res.writeHead(416, { 'content-range': `bytes */${st.size}` });
      return res.end();
    }
    if (m[1] === '') {
      start = Math.max(0, st.size - Number(m[2]));
    } else {
      start = Number(m[1]);
      if (m[2] !== '') end = Math.min(end, Number(m[2]));
    }
    if (start >= st.size || start > end) {
      res.writeHead(416, { 'content-range': `bytes */${st.size}` });
      return res.end();
    }
    status = 206;
    headers['content-range'] = `bytes ${start}-${end}/${st.size}`;
  }
  headers['content-length'] = String(st.size === 0 ? 0 : end - start + 1);
  res.writeHead(status, headers);
  if (req.method === 'HEAD' || st.size === 0) return res.end();
  createReadStream(file, { start, end })
    .on('error', () => res.destroy())
    .pipe(res);
}

export function startRelay(opts) {
  const state = { shown: false, title: null, opened: [], restarts: 0, installs: 0, listening: [], backend: 'none' };
  const clients = new Set();
  const pending = new Map();
  let nextId = 1;
  let child = null;

  function broadcast(event, payload) {
    const frame = `data: ${JSON.stringify({ event, payload: payload ?? null })}\n\n`;
    for (const c of clients) c.write(frame);
  }

  if (opts.headless) {
    child = spawn(opts.headless, opts.extra, { stdio: ['pipe', 'pipe', 'inherit'] });
    state.backend = 'running';
    child.on('error', (e) => {
      state.backend = `failed: ${e.message}`;
      process.stderr.write(`[relay] cannot start ${opts.headless}: ${e.message}\n`);
    });
    child.on('exit', (code, signal) => {
      state.backend = `exited (${signal ?? code})`;
      for (const [, done] of pending) done({ err: `back end ${state.backend}` });
      pending.clear();
    });
    child.stdin.on('error', () => {});
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      if (line.trim() === '') return;
      let msg;
      try {
        msg = JSON.parse(line);
      } catch {
        process.stderr.write(`[relay] not JSON from back end: ${line}\n`);
        return;
      }
      if (typeof msg.event === 'string') {
        broadcast(msg.event, msg.payload);
      } else if (typeof msg.id === 'number' && pending.has(msg.id)) {
        const done = pending.get(msg.id);
        pending.delete(msg.id);
        done('err' in msg ? { err: String(msg.err) } : { ok: msg.ok ?? null });
      }
    });
  }

  function forward(cmd, args) {
    return new Promise((resolve) => {
      if (!child || state.backend !== 'running') return resolve({ err: `back end ${state.backend}` });
      const id = nextId++;
      pending.set(id, resolve);
      child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
    });
  }

  function plugin(cmd, args) {
    switch (cmd) {
      case 'plugin:window|show':
        state.shown = true;
        return { ok: null };
      case 'plugin:window|set_title':
        state.title = String(args.title ?? '');
        return { ok: null };
      case 'plugin:dialog|open':
        return { ok: opts.pickFolder ?? null };
      case 'plugin:opener|open_path':
        state.opened.push({ path: args.path });
        return { ok: null };
      case 'plugin:opener|open_url':
        state.opened.push({ url: args.url });
        return { ok: null };
      case 'plugin:process|restart':
        state.restarts += 1;
        return { ok: null };
      case 'plugin:updater|check':
        return updaterCheck();
      case 'plugin:updater|download_and_install':
        return updaterInstall(args);
      case 'plugin:event|listen':
        if (!state.listening.includes(args.event)) state.listening.push(args.event);
        return { ok: null };
      case 'plugin:event|unlisten':
        state.listening = state.listening.filter((e) => e !== args.event);
        return { ok: null };
      default:
        return { err: `plugin command not allowed: ${cmd}` };
    }
  }

  // A scripted updater (opts.update: {version, body, contentLength, chunks, refuse}); without
  // one the check fails, as an updater without a reachable server does.
  function updaterCheck() {
    const u = opts.update;
    if (!u?.version) return { err: 'updater: no update server configured' };
    return { ok: { rid: 1, version: u.version, body: u.body ?? '', currentVersion: '0.0.0' } };
  }

  function updaterInstall(args) {
    const u = opts.update;
    if (!u?.version) return { err: 'updater: no update offered' };
    if (u.refuse) return { err: u.refuse };
    const notice = (payload) => broadcast(typeof args.onEvent === 'string' ? args.onEvent : 'update-download-progress', payload);
    notice({ event: 'Started', data: { contentLength: u.contentLength ?? null } });
    for (const chunkLength of u.chunks ?? []) notice({ event: 'Progress', data: { chunkLength } });
    notice({ event: 'Finished' });
    state.installs += 1;
    return { ok: null };
  }

  async function handleIpc(req, res) {
    let request;
    try {
      request = JSON.parse(await readBody(req));
    } catch {
      return sendJson(res, 400, { err: 'request is not JSON' });
    }
    const { cmd } = request ?? {};
    const args = request?.args ?? {};
    if (typeof cmd !== 'string' || typeof args !== 'object' || args === null || Array.isArray(args)) {
      return sendJson(res, 400, { err: 'request needs cmd and an args object' });
    }
    const answer = cmd.startsWith('plugin:') ? plugin(cmd, args) : await forward(cmd, args);
    sendJson(res, 200, answer);
  }

  function handleEvents(req, res) {
    res.writeHead(200, {
      'content-type': 'text/event-stream',
      'cache-control': 'no-store',
      connection: 'keep-alive',
    });
    res.write(': connected\n\n');
    clients.add(res);
    req.on('close', () => clients.delete(res));
  }

  async function handleAsset(req, res, rest) {
    let file;
    try {
      file = decodeURIComponent(rest);
    } catch {
      return sendText(res, 400, 'bad path');
    }
    if (!path.isAbsolute(file) || file.includes('\0')) return sendText(res, 400, 'path must be absolute');
    return serveFile(req, res, file);
  }

  async function handleStatic(req, res, pathname) {
    const dist = path.resolve(opts.dist);
    let rel;
    if (pathname === '/' || pathname === '/index.html') rel = 'index.html';
    else if (pathname.startsWith('/assets/')) {
      const name = decodeURIComponent(pathname.slice('/assets/'.length));
      if (name === '' || name !== path.basename(name) || name.startsWith('.')) return sendText(res, 404, 'not found');
      rel = path.join('assets', name);
    } else return sendText(res, 404, 'not found');
    return serveFile(req, res, path.join(dist, rel), { 'content-security-policy': CSP });
  }

  const server = http.createServer(async (req, res) => {
    try {
      const url = new URL(req.url ?? '/', 'http://relay');
      const p = url.pathname;
      if (p === '/ipc' && req.method === 'POST') return await handleIpc(req, res);
      if (req.method !== 'GET' && req.method !== 'HEAD') return sendText(res, 405, 'method not allowed');
      if (p === '/events') return handleEvents(req, res);
      if (p === '/__relay/state') return sendJson(res, 200, state);
      if (p === '/favicon.ico') {
        // browsers ask for it on their own; the page has none
        res.writeHead(204);
        return res.end();
      }
      if (p.startsWith('/asset/')) return await handleAsset(req, res, p.slice('/asset/'.length));
      return await handleStatic(req, res, p);
    } catch (e) {
      if (!res.headersSent) sendText(res, 500, String(e?.message ?? e));
      else res.destroy();
    }
  });

  function close() {
    for (const c of clients) c.end();
    clients.clear();
    if (child && child.exitCode === null) {
      child.stdin.end();
      child.kill('SIGTERM');
    }
    return new Promise((resolve) => server.close(() => resolve()));
  }

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(opts.port, opts.host, () => {
      const { port } = server.address();
      resolve({ url: `http://${opts.host}:${port}/`, close, state });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`relay: ${e.message}\n`);
    process.exit(2);
  }
  const relay = await startRelay(opts);
  process.stdout.write(`RELAY_URL=${relay.url}\n`);
  const stop = () => relay.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
