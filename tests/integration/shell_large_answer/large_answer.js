// Injected into the real page by run_large_answer.sh after page_bridge.js; `LARGE.dir` holds
// 20,005 files. Lists it, reports what came and how, then asks the shell for its longest script.
(async () => {
  const say = (text) => report('large: ' + text);
  try {
    const { ipc, call } = await attachBridge();
    // The batches the page is handed, as the strings its deliver receives.
    const batches = [];
    const pageDeliver = ipc.deliver;
    ipc.deliver = (batch) => {
      batches.push(batch);
      return pageDeliver.call(ipc, batch);
    };
    const answer = await call('list_directory', { path: LARGE.dir });
    if (!answer.ok) throw new Error(answer.value);
    const names = answer.value.map((e) => e.name);
    say('entries ' + names.length);
    const carrier = batches.find((b) => b.includes('"file-19999.txt"'));
    say('batch-as-data ' + (typeof carrier === 'string' && carrier.length > 2000000));
    const expected = ['bad-\ufffd-byte.txt', 'line\u2028sep.txt', 'quote"<script>\\.txt', '\u00e9-accent.txt', '\u56fe\u7247.png'];
    say('names-kept ' + expected.every((n) => names.includes(n)));
    // The same folder in columns: the folder's text once, five values an entry, the same entries.
    const columns = await call('list_directory', { path: LARGE.dir }, { form: 'columns' });
    if (!columns.ok) throw new Error(columns.value);
    const { folder, rows, kinds } = columns.value;
    const rebuilt = [];
    for (let at = 0; at < rows.length; at += 5) {
      const [name, isDir, size, modified, kind] = rows.slice(at, at + 5);
      rebuilt.push({ name, path: folder + name, is_dir: isDir === 1, size, modified, kind: kinds[kind] });
    }
    say('columns-same ' + (rows.length === 5 * answer.value.length && JSON.stringify(rebuilt) === JSON.stringify(answer.value)));
  } catch (e) {
    say('fail ' + e);
  }
  window.webkit.messageHandlers.smoke.postMessage('page-scripts');
  report('done');
})();
