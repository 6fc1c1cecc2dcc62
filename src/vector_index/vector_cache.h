// The text-chunk vectors of one index held in memory for the exhaustive scan, reloaded
// whenever another connection has committed since the last load (SQLite's data_version).
// Scoring is exact: every cached vector is scored, on several threads for large indexes.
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
  // Loads every chunk with an index >= 0 when nothing is loaded or the database changed.
  error::AppResult<error::Unit> refresh(sql::Connection& conn);

  // Per file, the first chunk of its highest score, among chunks scoring at least `floor`;
  // in no particular order.
  std::vector<ChunkHit> best_per_file(std::span<const float> query, bool use_int8, float floor) const;

 private:
  struct Row {
    std::uint32_t path;  // into paths_
    std::uint32_t chunk;
    std::size_t offset;  // into bytes_
    std::size_t size;
  };
  void best_in(std::size_t begin, std::size_t end, std::span<const float> query, bool use_int8, float floor,
               std::vector<std::optional<std::pair<std::uint32_t, float>>>& best) const;

  std::optional<std::int64_t> version_;  // none: not loaded (or the version is unreadable)
  std::vector<std::string> paths_;
  std::vector<Row> rows_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vector_index
