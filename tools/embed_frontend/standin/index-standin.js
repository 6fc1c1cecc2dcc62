// Stand-in page used until the front end is built: mounts a marker and shows the window.
const pending = new Map();
let nextId = 1;
window.__SORVANTA_IPC__ = {
  resolve(id, ok, value) {
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    ok ? p.resolve(value) : p.reject(value);
  },
  emit(name, payload) {
    window.dispatchEvent(new CustomEvent('sorvanta-event', { detail: { name, payload } }));
  },
  deliver(batch) {
    for (const m of JSON.parse(batch)) {
      if (typeof m.event === 'string') window.__SORVANTA_IPC__.emit(m.event, m.payload);
      else window.__SORVANTA_IPC__.resolve(m.id, m.ok, m.value);
    }
  },
};
function invoke(cmd, args = {}) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({ id, cmd, args }));
  });
}
const root = document.getElementById('root');
const main = document.createElement('main');
main.className = 'zq-standin';
main.textContent = 'Sorvanta';
root.appendChild(main);
invoke('plugin:window|show');
