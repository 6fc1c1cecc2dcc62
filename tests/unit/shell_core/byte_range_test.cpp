/*
 * Checks how a Range header and a file size become an answer: the whole file, one part, or
 * unsatisfiable. Positions are inclusive at both ends, and a third argument can limit the length
 * of a part.
 */
#include "shell_core/byte_range.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

struct RangeCase {
  const char* header;  // nullptr: no header
  std::uint64_t size;
  RangeKind kind;
  ByteRange range;
};

TEST(ByteRange, AnswersEveryHeaderForm) {
  // An end past the file is pulled back to the last byte, and a suffix longer than the file starts
  // at 0. A start at or past the size, or an empty suffix, is unsatisfiable. Reversed, multiple,
  // malformed or overflowing ranges count as no header.
  const RangeCase cases[] = {
      {nullptr, 100, RangeKind::Whole, {}},
      {"bytes=0-9", 100, RangeKind::Partial, {0, 9}},
      {"bytes=10-", 100, RangeKind::Partial, {10, 99}},
      {"bytes=-10", 100, RangeKind::Partial, {90, 99}},
      {"bytes=-500", 100, RangeKind::Partial, {0, 99}},
      {"bytes=90-500", 100, RangeKind::Partial, {90, 99}},
      {" bytes=5-6 ", 100, RangeKind::Partial, {5, 6}},
      {"bytes = 5-6", 100, RangeKind::Whole, {}},
      {"bytes=99-99", 100, RangeKind::Partial, {99, 99}},
      {"bytes=100-", 100, RangeKind::Unsatisfiable, {}},
      {"bytes=0-", 0, RangeKind::Unsatisfiable, {}},
      {"bytes=-0", 100, RangeKind::Unsatisfiable, {}},
      {"bytes=9-2", 100, RangeKind::Whole, {}},
      {"bytes=0-1,5-6", 100, RangeKind::Whole, {}},
      {"items=0-1", 100, RangeKind::Whole, {}},
      {"bytes=abc", 100, RangeKind::Whole, {}},
      {"bytes=1x-2", 100, RangeKind::Whole, {}},
      {"bytes=-", 100, RangeKind::Whole, {}},
      {"bytes=99999999999999999999999-", 100, RangeKind::Whole, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "(none)");
    const auto header = c.header ? std::optional<std::string_view>(c.header) : std::nullopt;
    // A limit of 0 cuts nothing.
    const auto answer = answer_range(header, c.size, 0);
    EXPECT_EQ(answer.kind, c.kind);
    if (c.kind == RangeKind::Partial) {
      EXPECT_EQ(answer.range, c.range);
    }
  }
}

TEST(ByteRange, CutsLongBoundedRangesButNotOpenEnded) {
  // 10-1000 asks for 991 bytes and gets the first 100, 10 to 109; the last 1000 of 5000 start at
  // 4000 and end at 4099.
  EXPECT_EQ(answer_range("bytes=10-1000", 5000, 100).range, (ByteRange{10, 109}));
  EXPECT_EQ(answer_range("bytes=-1000", 5000, 100).range, (ByteRange{4000, 4099}));
  EXPECT_EQ(answer_range("bytes=10-", 5000, 100).range, (ByteRange{10, 4999}));
  EXPECT_EQ(content_range({10, 109}, 5000), "bytes 10-109/5000");
}

}  // namespace
}  // namespace shell_core
