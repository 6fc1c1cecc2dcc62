// The peer: the same model and the same token batches run by onnxruntime-node.
// Usage: node ort_node_peer.js MODEL BATCHES.json THREADS
const path = require('path');
const fs = require('fs');
const ort = require(path.join(__dirname, '.node', 'node_modules', 'onnxruntime-node'));

async function main() {
  const [model, batchesPath, threads] = process.argv.slice(2);
  const batches = JSON.parse(fs.readFileSync(batchesPath, 'utf8'));
  const session = await ort.InferenceSession.create(model, {
    graphOptimizationLevel: 'layout',
    intraOpNumThreads: Number(threads),
  });
  const feeds = batches.map((rows) => {
    const seq = Math.max(...rows.map((r) => r.length));
    const ids = new BigInt64Array(rows.length * seq);
    const mask = new BigInt64Array(rows.length * seq);
    rows.forEach((r, i) => r.forEach((id, j) => { ids[i * seq + j] = BigInt(id); mask[i * seq + j] = 1n; }));
    const shape = [rows.length, seq];
    return {
      input_ids: new ort.Tensor('int64', ids, shape),
      attention_mask: new ort.Tensor('int64', mask, shape),
      token_type_ids: new ort.Tensor('int64', new BigInt64Array(rows.length * seq), shape),
    };
  });
  await session.run(feeds[0]);
  const start = process.hrtime.bigint();
  let passages = 0;
  for (const f of feeds) { await session.run(f); passages += f.input_ids.dims[0]; }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`peer passages/s: ${(passages / seconds).toFixed(2)}`);
}
main().catch((e) => { console.error(e); process.exit(1); });
