/*
 * Loads chunk vectors from SQLite into memory and finds each file's best chunk for a query.
 * `refresh` numbers the rows in the order they are read; that number indexes `rows_`, is kept
 * beside the row's slot in its group, and is the place of its score. Blobs are decoded into the
 * group of their component count, interleaved so that one kernel call scores a block of `kLanes`
 * vectors. `best_per_file` scores blocks in parallel, then picks the winners on the calling
 * thread, from what the last `refresh` loaded.
 */
#include "vector_index/vector_cache.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <unordered_map>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "vector_index/lane_dot.h"

namespace vector_index {
namespace {

constexpr std::size_t kBlocksPerTask = 128;  // 2,048 vectors: about 0.1 ms of work

std::size_t dims_of(std::size_t blob_bytes, bool use_int8) { return use_int8 ? blob_bytes : blob_bytes / 4; }

float float_le_at(const std::uint8_t* p) {
  return std::bit_cast<float>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                              std::uint32_t{p[3]} << 24);
}

// Rounds up, so a partly filled last block counts: with 16 lanes, 17 slots take 2 blocks.
std::size_t blocks_of(std::size_t slots) { return (slots + kLanes - 1) / kLanes; }

}  // namespace

void VectorCache::clear() {
  version_.reset();
  paths_.clear();
  rows_.clear();
  groups_.clear();
}

// The reference points into `groups_`, and adding a group may move its elements, so use it before
// the next call.
VectorCache::Group& VectorCache::group_for(std::size_t dims) {
  for (auto& g : groups_)
    if (g.dims == dims) return g;
  groups_.push_back(Group{dims, {}, {}, {}});
  return groups_.back();
}

// Room for what the table holds now, so a large load is not copied while it grows. Only a
// hint: rows added meanwhile still fit, and a failure here reserves nothing.
void VectorCache::reserve(sql::Connection& conn) {
  auto stmt = conn.prepare("SELECT length(vector), count(*) FROM file_chunks WHERE chunk_index >= 0 GROUP BY 1");
  if (!stmt) return;
  std::size_t total = 0;
  while (true) {
    auto row = stmt->step();
    if (!row || !row.value()) break;
    const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(stmt->column_int(0).value_or(0), 0));
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(stmt->column_int(1).value_or(0), 0));
    total += count;
    auto& group = group_for(dims_of(bytes, use_int8_));
    group.rows.reserve(group.rows.size() + count);
    // Counted in whole blocks, since `add` grows by one block at a time: a capacity of 20 rows of
    // 384 components at 16 lanes means 2 × 16 × 384 = 12,288 values.
    const std::size_t values = blocks_of(group.rows.capacity()) * kLanes * group.dims;
    if (use_int8_) group.int8.reserve(values);
    else group.f32.reserve(values);
  }
  rows_.reserve(total);
}

void VectorCache::add(std::uint32_t row, std::span<const std::uint8_t> blob) {
  auto& group = group_for(dims_of(blob.size(), use_int8_));
  const std::size_t slot = group.rows.size();
  group.rows.push_back(row);
  const std::size_t block_values = kLanes * group.dims;
  // Lanes are interleaved: with 16 lanes and 384 components, slot 18 is lane 2 of block 1, base
  // 6,144, and its component d lies at 6,144 + 16d + 2.
  const std::size_t base = (slot / kLanes) * block_values;
  const std::size_t lane = slot % kLanes;
  if (use_int8_) {
    // Slots fill in order, so lane 0 opens a block; `resize` zeroes the new values, and lanes not
    // yet filled stay zero.
    if (lane == 0) group.int8.resize(base + block_values);
    for (std::size_t d = 0; d < group.dims; ++d)
      group.int8[base + d * kLanes + lane] = static_cast<std::int8_t>(blob[d]);
  } else {
    if (lane == 0) group.f32.resize(base + block_values);
    for (std::size_t d = 0; d < group.dims; ++d) group.f32[base + d * kLanes + lane] = float_le_at(blob.data() + 4 * d);
  }
}

error::AppResult<error::Unit> VectorCache::refresh(sql::Connection& conn, bool use_int8) {
  // Read before the rows: if a commit lands in between, the older number is recorded, so the next
  // call sees a change and loads again.
  const auto version = conn.single_count("PRAGMA data_version");
  // Two unreadable versions would compare equal, hence the first test: without a version the
  // vectors are loaded on each call.
  if (version && version_ == version && use_int8_ == use_int8) return error::Unit{};
  clear();
  use_int8_ = use_int8;
  reserve(conn);
  auto stmt = conn.prepare("SELECT file_path, chunk_index, vector FROM file_chunks WHERE chunk_index >= 0");
  if (!stmt) return error::err(std::move(stmt).error());
  std::unordered_map<std::string, std::uint32_t> path_ids;
  for (;;) {
    auto row = stmt->step();
    if (!row) {
      clear();
      return error::err(std::move(row).error());
    }
    if (!row.value()) break;
    auto path = stmt->column_text(0).value_or("");
    const auto [id, fresh] = path_ids.try_emplace(path, static_cast<std::uint32_t>(paths_.size()));
    if (fresh) paths_.push_back(std::move(path));
    // `add` takes the number the row is about to get, so it must run before `rows_` grows.
    add(static_cast<std::uint32_t>(rows_.size()), stmt->column_blob_view(2));
    rows_.push_back(Row{id->second, static_cast<std::uint32_t>(stmt->column_int(1).value_or(0))});
  }
  version_ = version;
  return error::Unit{};
}

void VectorCache::score_block(const Group& group, std::size_t block, std::span<const float> query,
                              float* scores) const {
  const std::size_t dims = std::min(group.dims, query.size());
  const std::size_t offset = block * kLanes * group.dims;
  float out[kLanes];
  if (use_int8_) lane_dot_int8(group.int8.data() + offset, query.data(), dims, out);
  else lane_dot_f32(group.f32.data() + offset, query.data(), dims, out);
  const std::size_t first = block * kLanes;
  // Padding lanes have no row: with 20 rows and 16 lanes, block 1 starts at slot 16 and yields 4
  // scores.
  const std::size_t slots = std::min(kLanes, group.rows.size() - first);
  // Each row has one slot, so threads write different elements of `scores` and need no lock.
  for (std::size_t lane = 0; lane < slots; ++lane) scores[group.rows[first + lane]] = out[lane];
}

std::vector<ChunkHit> VectorCache::best_per_file(std::span<const float> query, float floor) const {
  // Every row's score, written by whichever thread scores its block.
  const auto scores = std::make_unique_for_overwrite<float[]>(rows_.size());
  struct Task {
    const Group* group;
    std::size_t first_block, end_block;
  };
  std::vector<Task> tasks;
  for (const auto& group : groups_)
    for (std::size_t b = 0, blocks = blocks_of(group.rows.size()); b < blocks; b += kBlocksPerTask)
      tasks.push_back(Task{&group, b, std::min(b + kBlocksPerTask, blocks)});
  // Isolated: while it waits, the caller (holding the connection lock) takes none of the
  // pool's other work, such as a build's text extraction.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tasks.size(), 1), [&](const auto& range) {
      for (std::size_t t = range.begin(); t < range.end(); ++t)
        for (std::size_t b = tasks[t].first_block; b < tasks[t].end_block; ++b)
          score_block(*tasks[t].group, b, query, scores.get());
    });
  });

  // The plain scan's choice: rows in order, a later chunk wins only with a strictly higher score.
  std::vector<std::optional<std::pair<std::uint32_t, float>>> best(paths_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const float score = scores[i];
    // Written as a negation because NaN fails `>=` and is dropped too.
    if (!(score >= floor)) continue;
    auto& slot = best[rows_[i].path];
    if (!slot || score > slot->second) slot = std::pair{rows_[i].chunk, score};
  }
  std::vector<ChunkHit> hits;
  for (std::size_t p = 0; p < paths_.size(); ++p)
    if (best[p]) hits.push_back(ChunkHit{paths_[p], best[p]->first, best[p]->second, std::nullopt});
  return hits;
}

}  // namespace vector_index
