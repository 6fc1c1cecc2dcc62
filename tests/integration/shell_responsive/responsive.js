// Injected into the real page by run_responsive.sh (and bench/click-during-scan) after
// page_bridge.js: starts a duplicate scan of the home folder, asks the driver for a click on
// "Desktop" in the sidebar once groups flood in, and reports when the page highlights that place,
// when the click's listing answers, when the folder is shown (the breadcrumb ends in "Desktop",
// two frames drawn), and in which order the listing's answer, the remaining groups and the scan's
// own answer arrived after the click. One line per step, then "done".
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
    // What arrives after the click, in order: the Desktop listing's answer (with the groups seen by
    // then) and the scan's answer. The start-up's own listing of Desktop came long before.
    const marker = `${RESPONSIVE.home}/Desktop/marker.txt`;
    const arrivals = [];
    let clicked = false;
    let groupsAtListing = -1;
    // Batches the shell hands over; the click's answer must come in one of the first two after the
    // page is free again (the one the shell may have taken before the answer was ready, then its).
    let batches = 0;
    let batchesAfterHold = -1;
    let batchesAtListing = -1;
    const pageDeliver = ipc.deliver;
    ipc.deliver = (batch) => {
      batches += 1;
      return pageDeliver.call(ipc, batch);
    };
    const pageResolve = ipc.resolve;
    ipc.resolve = (id, ok, value) => {
      if (!clicked) return pageResolve.call(ipc, id, ok, value);
      if (Array.isArray(value) && value.some((e) => e && e.path === marker)) {
        arrivals.push('listing');
        groupsAtListing = groups;
        batchesAtListing = batches;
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

    const crumbs = document.querySelector('.zq-breadcrumb');
    const shownPlace = () => [...crumbs.querySelectorAll('.zq-crumb')].pop()?.textContent;
    if (shownPlace() === 'Desktop') throw new Error('the breadcrumb shows Desktop before the click');
    const box = crumbs.getBoundingClientRect();
    say(`crumb-region ${Math.round(box.left)} ${Math.round(box.top)} ${Math.round(box.width)} ${Math.round(box.height)}`);
    const rect = place('Desktop').getBoundingClientRect();
    clicked = true;
    // Once the page has handled the click (and asked for the listing), it stays busy for a while,
    // so that groups pile up in the shell's queue behind the listing's answer, whatever the
    // machine's speed; then the answer must overtake them.
    const hold = () => {
      window.removeEventListener('click', hold);
      const end = Date.now() + RESPONSIVE.pileMs;
      while (Date.now() < end);
      batchesAfterHold = batches;
    };
    window.addEventListener('click', hold);
    say(`click-at ${Math.round(rect.left + rect.width / 2)} ${Math.round(rect.top + rect.height / 2)}`);
    if (await until(() => place('Desktop').classList.contains('active'), 30000)) {
      say('place-shown Desktop');
      say('still-scanning ' + (document.querySelector('[data-scanning]') !== null));
    } else {
      say('fail the click on Desktop never reached the page');
    }
    if (await until(() => arrivals.includes('listing'), 60000)) say('listing-answered');
    else say('fail the Desktop listing never reached the page');
    // The folder is shown once the breadcrumb (the duplicates view stays in front) names it.
    if (await until(() => shownPlace() === 'Desktop', 60000)) {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const streaming = !arrivals.includes('scan');
      say('folder-shown');
      say('folder-shown-while-streaming ' + streaming);
    } else {
      say('fail the breadcrumb never showed Desktop');
    }
    if (RESPONSIVE.holdMs) {
      await sleep(RESPONSIVE.holdMs);
      say('hold-end');
    }
    // The scan runs to its end: on a slow machine the groups may not have piled up by the click,
    // and the ones still to come must arrive after the listing.
    await until(() => arrivals.includes('scan'), 120000);
    say(`groups at the listing ${groupsAtListing}, in all ${groups}`);
    say('order ' + arrivals.join(' '));
    say('listing-before-remaining-groups ' + (arrivals[0] === 'listing' && groups > groupsAtListing));
    say(`batches from the hold's end to the listing ${batchesAtListing - batchesAfterHold}`);
    say('listing-overtook-the-queue ' + (batchesAfterHold >= 0 && batchesAtListing - batchesAfterHold <= 2));
  } catch (e) {
    say('fail ' + e);
  }
  say('done');
  report('done');
})();
