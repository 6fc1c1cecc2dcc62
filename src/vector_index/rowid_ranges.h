// Cutting a table's rowids into ranges that parallel scans read side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vector_index {

// Both ends included.
struct RowidRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// [first, last] cut into at most `parts` consecutive ranges of nearly equal width, none
// narrower than `min_rows` (so a small span stays one range), in rowid order. Empty when
// last < first.
std::vector<RowidRange> split_rowids(std::int64_t first, std::int64_t last, std::size_t parts, std::int64_t min_rows);

}  // namespace vector_index
