// Injected into the real page by the update journey (SORVANTA_SMOKE_SCRIPT) after the smoke
// test's page_bridge.js; `UPDATE` holds the program's path and the SHA-256 of the program as it
// was. Reports one line per step to the "smoke" handler.
(async () => {
  try {
    const { ipc, call } = await attachBridge();
    const events = [];
    const pageEmit = ipc.emit;
    ipc.emit = (name, payload) => {
      if (name === 'journey-progress') events.push(payload);
      else pageEmit.call(ipc, name, payload);
    };
    const listened = await call('plugin:event|listen', { event: 'journey-progress' });
    if (!listened.ok) throw new Error('listen refused: ' + JSON.stringify(listened));

    // First offer: a package that does not match its signature.
    const first = await call('plugin:updater|check');
    if (!first.ok || !first.value) throw new Error('no offer: ' + JSON.stringify(first));
    const o = first.value;
    report(`offer ${o.version} from ${o.currentVersion} notes ${o.body}`);
    const tampered = await call('plugin:updater|download_and_install', { rid: o.rid, onEvent: 'journey-progress' });
    report('tampered ' + JSON.stringify(tampered));
    const hash = await call('calculate_hash', { path: UPDATE.program, algorithm: 'sha256' });
    report('unchanged-after-tampered ' + (hash.ok && hash.value.hex === UPDATE.sha256));

    // Second offer: the good package.
    events.length = 0;
    const second = await call('plugin:updater|check');
    if (!second.ok || !second.value) throw new Error('no second offer: ' + JSON.stringify(second));
    const installed = await call('plugin:updater|download_and_install', {
      rid: second.value.rid,
      onEvent: 'journey-progress',
    });
    report('install ' + JSON.stringify(installed));
    await sleep(200);
    const started = events.find((e) => e.event === 'Started');
    const received = events
      .filter((e) => e.event === 'Progress')
      .reduce((sum, e) => sum + e.data.chunkLength, 0);
    const last = events.length > 0 && events[events.length - 1].event === 'Finished' ? 'last' : 'missing';
    report(`progress started ${started ? started.data.contentLength : 'none'} received ${received} finished ${last}`);
    report('restarting');
    const restarted = await call('plugin:process|restart');
    report('fail restart answered ' + JSON.stringify(restarted));
  } catch (e) {
    report('fail ' + (e && e.message ? e.message : e));
  }
  report('done');
})();
