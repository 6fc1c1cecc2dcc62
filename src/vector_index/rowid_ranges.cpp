/*
 * Divides an inclusive rowid interval into adjoining inclusive ranges, computing in unsigned
 * arithmetic so that negative and far-apart rowids work.
 */
#include "vector_index/rowid_ranges.h"

#include <algorithm>

namespace vector_index {

std::vector<RowidRange> split_rowids(std::int64_t first, std::int64_t last, std::size_t parts, std::int64_t min_rows) {
  if (last < first) return {};
  // Unsigned: the span of two far-apart rowids does not fit an int64 (saturated at the top).
  const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  const std::uint64_t rows = span == UINT64_MAX ? span : span + 1;
  const auto min_width = static_cast<std::uint64_t>(std::max<std::int64_t>(min_rows, 1));
  // Rowids 1 to 100 with 8 parts and min_rows 30: 100 / 30 allows 3 ranges of width 33, giving
  // 1–33, 34–66 and 67–100.
  const std::uint64_t count = std::max<std::uint64_t>(1, std::min<std::uint64_t>(parts, rows / min_width));
  const std::uint64_t width = rows / count;
  std::vector<RowidRange> ranges;
  std::uint64_t at = static_cast<std::uint64_t>(first);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The last range ends at `last`, taking the division's remainder.
    const std::uint64_t end = i + 1 == count ? static_cast<std::uint64_t>(last) : at + width - 1;
    ranges.push_back(RowidRange{static_cast<std::int64_t>(at), static_cast<std::int64_t>(end)});
    at = end + 1;
  }
  return ranges;
}

}  // namespace vector_index
