// Injected into the real page by the smoke test (SORVANTA_SMOKE_SCRIPT) after page_bridge.js;
// `SMOKE` holds the fixture paths. Reports one line per check to the "smoke" handler, then "done".
(async () => {
  if (location.protocol !== 'sorvanta:') {
    report('fail page left its scheme: ' + location.href);
    report('done');
    return;
  }
  try {
    const { ipc, call } = await attachBridge();

    let visible = false;
    for (let i = 0; i < 400 && !visible; i++) {
      const r = await call('plugin:window|is_visible');
      visible = r.ok && r.value === true;
      if (!visible) await sleep(50);
    }
    report('window-visible ' + visible);
    const root = document.getElementById('root');
    report('mounted ' + (root !== null && root.children.length > 0));
    // The body's first family is installed: its text is set in it, not in the fallback behind it.
    const width = (family) => {
      const probe = document.createElement('span');
      probe.style.cssText = `position:absolute;visibility:hidden;font:15px ${family}`;
      probe.textContent = 'Sorvanta organizes 1,234 files';
      document.body.appendChild(probe);
      const w = probe.getBoundingClientRect().width;
      probe.remove();
      return w;
    };
    const bodyFont = getComputedStyle(document.body).fontFamily.split(',')[0].replace(/["']/g, '').trim();
    report(`body-font ${bodyFont} ${width(`"${bodyFont}", monospace`) !== width('monospace') ? 'installed' : 'missing'}`);

    report('sync ' + JSON.stringify(await call('cancel_task', { taskId: 5 })));
    report('unknown ' + JSON.stringify(await call('no_such_command')));
    const bad = await call('cancel_task', { taskId: 'x' });
    report('bad-args ' + JSON.stringify(bad));
    const asyncAnswer = await call('list_directory', { path: SMOKE.dir });
    report('async-answered ' + (typeof asyncAnswer.ok === 'boolean'));
    report('plugin-refused ' + JSON.stringify(await call('plugin:window|close')));
    const title = 'Smoke \u2028 "</script>" \u56fe';
    await call('plugin:window|set_title', { title });
    report('title-kept ' + ((await call('plugin:window|title')).value === title));
    report('listen ' + JSON.stringify(await call('plugin:event|listen', { event: 'smoke-event' })));
    const events = [];
    const pageEmit = ipc.emit;
    ipc.emit = (name, payload) => {
      if (name.startsWith('smoke-')) events.push({ name, payload });
      else pageEmit.call(ipc, name, payload);
    };
    window.webkit.messageHandlers.smoke.postMessage('emit smoke-unlistened');
    window.webkit.messageHandlers.smoke.postMessage('emit smoke-event');
    for (let i = 0; i < 200 && events.length === 0; i++) await sleep(25);
    await sleep(200);
    report('events ' + JSON.stringify(events.map((e) => e.name)));
    report('event-payload-kept ' + (events.length > 0 && events[0].payload.text === '\u2028</script>"\''));

    const copied = [SMOKE.png, SMOKE.folder];
    const written = await call('clipboard_write_files', { paths: copied });
    const pasted = await call('clipboard_read_files');
    report('clipboard ' + (written.ok && pasted.ok && JSON.stringify(pasted.value) === JSON.stringify(copied)));
    const icon = await call('get_file_icon', { path: SMOKE.folder, size: 48 });
    report('icon ' + (icon.ok && icon.value.startsWith('data:image/png;base64,iVBORw0KGgo')));

    const response = await fetch('/index.html');
    report('csp ' + response.headers.get('Content-Security-Policy'));

    const asset = (p) => 'asset://localhost/' + encodeURIComponent(p);
    const load = (src) =>
      new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve('loaded ' + img.naturalWidth + 'x' + img.naturalHeight);
        img.onerror = () => resolve('refused');
        img.src = src;
      });
    report('file ' + (await load(asset(SMOKE.png))));
    report('fifo ' + (await load(asset(SMOKE.fifo))));
    report('folder ' + (await load(asset(SMOKE.folder))));
    report('missing ' + (await load(asset(SMOKE.dir + '/missing.png'))));

    location.href = 'https://example.invalid/elsewhere';
    await sleep(1000);
    report('after-navigation ' + location.href);
  } catch (e) {
    report('fail ' + e);
  }
  report('done');
})();
