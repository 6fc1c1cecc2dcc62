// Injected into the real page by run_responsive.sh after page_bridge.js: starts a duplicate scan
// of the home folder, asks the driver for a click on "Desktop" in the sidebar once groups flood
// in, and reports when the page shows that place and has its listing, and in which order the
// listing's answer, the remaining groups and the scan's own answer arrived. One line per step,
// then "done".
(async () => {
  const say = (text) => report('responsive: ' + text);
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (test()) return true;
      await sleep(20);
    }
    return Boolean(test());
  };
  const place = (title) => document.querySelector(`button.zq-nav[title="${title}"]`);
  try {
    const { ipc } = await attachBridge();
    let groups = 0;
    const pageEmit = ipc.emit;
    ipc.emit = (name, payload) => {
      if (name === 'duplicates-partial') groups += payload.groups.length;
      return pageEmit.call(ipc, name, payload);
    };
    // What arrives, in order: the Desktop listing's answer (with the groups seen by then) and the
    // scan's answer.
    const marker = `${RESPONSIVE.home}/Desktop/marker.txt`;
    const arrivals = [];
    let groupsAtListing = -1;
    const pageResolve = ipc.resolve;
    ipc.resolve = (id, ok, value) => {
      if (Array.isArray(value) && value.some((e) => e && e.path === marker)) {
        arrivals.push('listing');
        groupsAtListing = groups;
      } else if (value && typeof value === 'object' && 'total_groups' in value) {
        arrivals.push('scan');
      }
      return pageResolve.call(ipc, id, ok, value);
    };

    if (!(await until(() => place('Home') && place('Desktop'), 30000))) throw new Error('no Home and Desktop places');
    place('Home').click();
    const pairs = `[data-path="${RESPONSIVE.home}/pairs"]`;
    if (!(await until(() => document.querySelector(pairs), 10000))) throw new Error('the home folder was not listed');
    document.querySelector('[data-action="dedup"]').click();
    say('scan-started ' + (await until(() => document.querySelector('[data-scanning]'), 10000)));
    say('flooding ' + (await until(() => groups >= RESPONSIVE.flood, 60000)));

    const rect = place('Desktop').getBoundingClientRect();
    say(`click-at ${Math.round(rect.left + rect.width / 2)} ${Math.round(rect.top + rect.height / 2)}`);
    if (await until(() => place('Desktop').classList.contains('active'), 30000)) {
      say('place-shown Desktop');
      say('still-scanning ' + (document.querySelector('[data-scanning]') !== null));
    } else {
      say('fail the click on Desktop never reached the page');
    }
    if (await until(() => arrivals.includes('listing'), 60000)) say('listing-answered');
    else say('fail the Desktop listing never reached the page');
    // The scan runs to its end: on a slow machine the groups may not have piled up by the click,
    // and the ones still to come must arrive after the listing.
    await until(() => arrivals.includes('scan'), 120000);
    say(`groups at the listing ${groupsAtListing}, in all ${groups}`);
    say('order ' + arrivals.join(' '));
    say('listing-before-remaining-groups ' + (arrivals[0] === 'listing' && groups > groupsAtListing));
  } catch (e) {
    say('fail ' + e);
  }
  say('done');
  report('done');
})();
