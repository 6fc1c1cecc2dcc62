// Injected into the real page by bench/window-bench after its fixture line (`const BENCH =
// {folder, empty, click, wait, settleMs}`). Reports "drawn <epoch ms> <rows>" once the file view
// shows rows of BENCH.folder (or, for an empty folder, the empty view) and two frames have been
// produced after it. With BENCH.click it first waits for the start-up's listing to be drawn and
// the page to settle, asks for a click on the sidebar place of that title ("click-at X Y") and
// measures the listing that click opens. With BENCH.wait it then shows the page's loading line
// (the element a listing shows while it waits) for 5 s, between "waiting-start" and
// "waiting-end", and 5 s without it between "idle-start" and "idle-end". After "drawn" it waits
// until every row in view shows its system icon ("icons <epoch ms> <rows with icons>", or after
// 20 s "icons <epoch ms> 0"), reports the file view's rectangle ("region X Y W H", in the window)
// and keeps the page still for BENCH.holdMs ("hold-end <epoch ms>"), while the bench takes
// screenshots.
(() => {
  const report = (text) => window.webkit.messageHandlers.smoke.postMessage('bench: ' + text);
  const files = () => document.querySelector('[data-region="files"]');
  const rowsOf = (folder) => document.querySelectorAll(`[data-region="files"] [data-path^="${CSS.escape(folder + '/')}"]`);
  const loading = () => document.querySelector('.zq-loading') !== null;
  const twoFrames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // Resolves once `test` holds after a change of the document.
  const when = (test) =>
    new Promise((resolve) => {
      if (test()) return resolve();
      const observer = new MutationObserver(() => {
        if (!test()) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(document, { childList: true, subtree: true, attributes: true });
    });

  const drawn = (folder, empty) => () => !loading() && files() !== null && (empty || rowsOf(folder).length > 0);

  const inView = (row) => {
    const view = files().getBoundingClientRect();
    const r = row.getBoundingClientRect();
    return r.bottom > view.top && r.top < view.bottom && r.right > view.left && r.left < view.right;
  };
  const iconShown = (row) => {
    const img = row.querySelector('img.zq-icon-sys');
    return img !== null && img.complete && img.naturalWidth > 0;
  };
  // Rows in view, once each shows its system icon; 0 when that does not happen within 20 s.
  async function iconsShown(folder) {
    const end = Date.now() + 20000;
    while (Date.now() < end) {
      const rows = [...rowsOf(folder)].filter(inView);
      if (rows.length > 0 && rows.every(iconShown)) return rows.length;
      await sleep(20);
    }
    return 0;
  }

  async function measure(folder, empty) {
    await when(drawn(folder, empty));
    await twoFrames();
    report(`drawn ${Date.now()} ${rowsOf(folder).length}`);
    if (empty || !BENCH.holdMs) return;
    const icons = await iconsShown(folder);
    await twoFrames();
    report(`icons ${Date.now()} ${icons}`);
    const r = files().getBoundingClientRect();
    report(`region ${Math.round(r.left)} ${Math.round(r.top)} ${Math.round(r.width)} ${Math.round(r.height)}`);
    await sleep(BENCH.holdMs);
    report(`hold-end ${Date.now()}`);
  }

  async function clickPlace() {
    await when(() => files() !== null && !loading());
    await sleep(BENCH.settleMs);
    const place = document.querySelector(`button.zq-nav[title="${BENCH.click}"]`);
    if (!place) throw new Error('no sidebar place ' + BENCH.click);
    const rect = place.getBoundingClientRect();
    report(`click-at ${Math.round(rect.left + rect.width / 2)} ${Math.round(rect.top + rect.height / 2)}`);
    await measure(BENCH.folder, false);
  }

  async function showLoadingLine() {
    await sleep(BENCH.settleMs);
    const line = document.createElement('div');
    line.className = 'zq-loading';
    line.textContent = 'Loading';
    files().before(line);
    await sleep(500);
    report('waiting-start');
    await sleep(5000);
    report('waiting-end');
    line.remove();
    await sleep(500);
    report('idle-start');
    await sleep(5000);
    report('idle-end');
  }

  const measured = BENCH.click ? clickPlace() : measure(BENCH.folder, BENCH.empty);
  const run = BENCH.wait ? measured.then(showLoadingLine) : measured;
  run.catch((e) => report('fail ' + e)).finally(() => window.webkit.messageHandlers.smoke.postMessage('done'));
})();
