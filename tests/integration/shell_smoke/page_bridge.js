// Put before each script injected into the real page: reports to the "smoke" handler, and
// commands called with ids of their own, whose answers do not reach the page.
const report = (text) => window.webkit.messageHandlers.smoke.postMessage(String(text));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for the page's bridge; answers to our own ids come to us, the page's go on to the page.
async function attachBridge() {
  for (let i = 0; i < 400 && !window.__SORVANTA_IPC__; i++) await sleep(50);
  const ipc = window.__SORVANTA_IPC__;
  if (!ipc) throw new Error('the page never set up its bridge');
  const mine = new Map();
  let nextId = 1e9;
  const pageResolve = ipc.resolve;
  ipc.resolve = (id, ok, value) => {
    const waiter = mine.get(id);
    if (!waiter) return pageResolve.call(ipc, id, ok, value);
    mine.delete(id);
    waiter({ ok, value });
  };
  // `envelope`: more keys of the request beside id, cmd and args (such as its answer's form).
  const call = (cmd, args = {}, envelope = {}) =>
    new Promise((resolve) => {
      const id = nextId++;
      mine.set(id, resolve);
      window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({ ...envelope, id, cmd, args }));
    });
  return { ipc, call };
}
