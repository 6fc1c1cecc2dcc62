// Cutting rowids into the ranges of a parallel scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vector_index/rowid_ranges.h"

namespace {

using vector_index::split_rowids;

// Writes the ranges as text with both ends included, so a failed case is easy to read; no ranges
// give an empty string.
std::string shown(const std::vector<vector_index::RowidRange>& ranges) {
  std::string out;
  for (const auto& r : ranges)
    out += (out.empty() ? "" : " ") + std::to_string(r.first) + ".." + std::to_string(r.last);
  return out;
}

TEST(RowidRanges, CutsIntoAdjacentRangesNoneNarrowerThanAsked) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // For 35 rows of at least 10 each, 35 / 10 allows 3 parts of 35 / 3 = 11 rows, and the last
  // takes the remaining 13. Zero parts or a zero width count as one. The last two cases guard the
  // arithmetic: stepping past kMax would overflow, and the full span has 2^64 rows, one more than
  // 64 bits can count, so it is cut after 2^63 - 1 rows, at -2.
  const struct {
    std::int64_t first, last;
    std::size_t parts;
    std::int64_t min_rows;
    std::string ranges;
  } cases[] = {
      {1, 100, 4, 10, "1..25 26..50 51..75 76..100"},
      {1, 10, 4, 10, "1..10"},                // too small to cut
      {1, 35, 8, 10, "1..11 12..22 23..35"},  // as many as the width allows, the rest in the last
      {5, 5, 8, 1, "5..5"},
      {7, 6, 8, 1, ""},  // empty
      {1, 100, 0, 1, "1..100"},
      {1, 100, 3, 0, "1..33 34..66 67..100"},
      {kMax - 3, kMax, 2, 1,
       std::to_string(kMax - 3) + ".." + std::to_string(kMax - 2) + " " + std::to_string(kMax - 1) + ".." +
           std::to_string(kMax)},
      {kMin, kMax, 2, 1, std::to_string(kMin) + "..-2 -1.." + std::to_string(kMax)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(split_rowids(c.first, c.last, c.parts, c.min_rows)), c.ranges) << c.first << ".." << c.last;
}

}  // namespace
