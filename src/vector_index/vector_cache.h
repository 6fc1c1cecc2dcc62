// The text-chunk vectors of one index held in memory for the exhaustive scan, reloaded
// whenever another connection has committed since the last load (SQLite's data_version) or
// the vector format asked for changes. Vectors of one length are kept decoded, `kLanes` to a
// block, lane by lane (`lane_dot.h`), and scored on TBB's worker threads; every score has
// the bits `blob_dot` gives the stored blob, and the best chunk per file is chosen in the
// table's row order, so the answer is exactly the plain scan's.
// Threads: the owner serialises calls (the index's read-only connection lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "vector_index/search_result.h"
#include "vector_index/sqlite.h"

namespace vector_index {

class VectorCache {
 public:
  // Loads every chunk with an index >= 0 when nothing is loaded, the database changed or
  // the loaded vectors were decoded with the other format. On failure nothing stays loaded.
  error::AppResult<error::Unit> refresh(sql::Connection& conn, bool use_int8);

  // Per file, the first chunk (in row order) of its highest score, among chunks scoring at
  // least `floor` (a NaN score never counts); in no particular order.
  std::vector<ChunkHit> best_per_file(std::span<const float> query, float floor) const;

  std::size_t size() const { return rows_.size(); }

 private:
  struct Row {
    std::uint32_t path;  // into paths_
    std::uint32_t chunk;
  };
  // The vectors of one component count, in blocks of `kLanes` (the last one padded with zeros).
  struct Group {
    std::size_t dims = 0;
    std::vector<std::uint32_t> rows;  // the row of each slot, in row order
    std::vector<std::int8_t> int8;    // int8 format
    std::vector<float> f32;           // float32 format
  };

  void clear();
  Group& group_for(std::size_t dims);
  void reserve(sql::Connection& conn);
  void add(std::uint32_t row, std::span<const std::uint8_t> blob);
  void score_block(const Group& group, std::size_t block, std::span<const float> query, float* scores) const;

  std::optional<std::int64_t> version_;  // none: not loaded (or the version is unreadable)
  bool use_int8_ = true;
  std::vector<std::string> paths_;
  std::vector<Row> rows_;
  std::vector<Group> groups_;
};

}  // namespace vector_index
