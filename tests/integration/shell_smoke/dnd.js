// Injected into the real page by run_dnd.sh after page_bridge.js; `SMOKE` holds the fixture.
// The runner drives the pointer: the page reports where to press and waits at each step for
// what the runner does, polling with a deadline. One line per step, then "done".
(async () => {
  const until = async (test, ms = 20000) => {
    for (const end = Date.now() + ms; Date.now() < end; ) {
      const value = await test();
      if (value) return value;
      await sleep(50);
    }
    return null;
  };
  const centre = (el) => {
    const r = el.getBoundingClientRect();
    return Math.round(r.x + r.width / 2) + ' ' + Math.round(r.y + r.height / 2);
  };
  const row = (path) => document.querySelector(`.zq-list-row[data-path="${CSS.escape(path)}"]`);
  // The name of a row as laid out now (a row replaced by a new listing has no box).
  const nameOf = (path) => {
    const el = row(path)?.querySelector('.zq-name-text');
    return el && el.getBoundingClientRect().width > 0 ? el : null;
  };
  const listed = async (call, name) => {
    const answer = await call('list_directory', { path: SMOKE.dir });
    return answer.ok && answer.value.some((e) => e.name === name);
  };
  try {
    const { call } = await attachBridge();
    // The page may run before the window has its size, laid out as a phone's (no sidebar): wait
    // for the desktop layout's language menu.
    const language = () => until(() => document.querySelector('.zq-lang-trigger'), 60000);
    if ((await language()) === null) throw new Error(`the desktop layout never showed (viewport ${innerWidth}x${innerHeight})`);
    // The list view: its toggle is the first of the toolbar's three.
    (await until(() => document.querySelector('.zq-view-toggle button')))?.click();
    report('listed ' + ((await until(() => row(SMOKE.dragged))) !== null));

    // Every date of the Modified column whole, in each language.
    for (const code of ['en', 'zh', 'ja', 'ko', 'de', 'fr', 'es']) {
      (await language()).click();
      const item = await until(() => document.querySelector(`.zq-lang-item[lang="${code}"]`));
      item.click();
      await until(() => document.documentElement.lang === code || document.querySelector('.zq-lang-dropdown') === null);
      await sleep(0);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const cells = Array.from(document.querySelectorAll('.zq-list-row .zq-date'));
      const cut = cells.filter((c) => c.scrollWidth > c.clientWidth).map((c) => `${c.textContent} (${c.scrollWidth} > ${c.clientWidth})`);
      report(`dates ${code} ` + (cells.length === 0 ? 'none' : cut.length === 0 ? 'whole' : 'cut ' + cut.join(', ')));
    }
    (await language()).click();
    (await until(() => document.querySelector('.zq-lang-item[lang="en"]'))).click();

    // A file dropped from another program: the drop zone shows, the file is copied here.
    report('drop-at ' + centre(document.querySelector('.zq-content')));
    report('drop-zone ' + ((await until(() => document.querySelector('.zq-app.zq-drag-over .zq-drop-zone'))) !== null));
    report('dropped ' + ((await until(() => listed(call, SMOKE.droppedName))) !== null));
    // The page lists the folder again after the copy: the rows are read once that listing shows.
    await until(() => row(SMOKE.dir + '/' + SMOKE.droppedName));

    // A file dragged onto a folder of the list moves there: the page reads its own payload.
    const moving = await until(() => nameOf(SMOKE.moved));
    const into = await until(() => nameOf(SMOKE.folder));
    report('move-from ' + (moving ? centre(moving) : 'none'));
    report('move-to ' + (into ? centre(into) : 'none'));
    const movedName = SMOKE.moved.slice(SMOKE.moved.lastIndexOf('/') + 1);
    const inFolder = async () => {
      const answer = await call('list_directory', { path: SMOKE.folder });
      return answer.ok && answer.value.some((e) => e.name === movedName);
    };
    report('move-over ' + ((await until(() => row(SMOKE.folder)?.classList.contains('zq-drop-target'))) !== null));
    report('moved ' + ((await until(inFolder)) !== null));

    // A file dragged out onto another program's window, once the listing after the move shows.
    // The folder is listed again after the drop.
    await until(() => row(SMOKE.moved) === null);
    const dragged = await until(() => nameOf(SMOKE.dragged));
    report('drag-from ' + (dragged ? centre(dragged) : 'none'));
    report('finished ' + ((await until(() => listed(call, 'finished'), 60000)) !== null));
  } catch (e) {
    report('fail ' + e);
  }
  report('done');
})();
