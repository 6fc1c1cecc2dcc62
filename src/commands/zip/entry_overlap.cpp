#include "commands/zip/entry_overlap.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/zip/zip_layout.h"

namespace commands {
namespace {

constexpr std::uint64_t kAllOnes32 = 0xFFFFFFFF;
constexpr std::size_t kZip64Value = 8;

struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator<(const Span& other) const { return std::pair(start, end) < std::pair(other.start, other.end); }
};

// The values of a ZIP64 block that stand for the record's 32-bit fields holding all ones, in
// their order: content size, stored size, local header offset.
void read_zip64_values(std::string_view values, bool content_first, std::uint64_t& stored, std::uint64_t& offset) {
  std::size_t at = 0;
  auto next = [&](std::uint64_t& value) {
    if (at + kZip64Value > values.size()) return;
    value = read_field(values, {at, kZip64Value});
    at += kZip64Value;
  };
  std::uint64_t content = 0;
  if (content_first) next(content);
  if (stored == kAllOnes32) next(stored);
  if (offset == kAllOnes32) next(offset);
}

// Applies the ZIP64 block of a record's extra field, if it has one.
void apply_zip64(std::string_view extra, bool content_first, std::uint64_t& stored, std::uint64_t& offset) {
  for (std::size_t at = 0; at + ZipExtraBlock::kHeaderSize <= extra.size();) {
    const std::string_view block = extra.substr(at);
    const std::size_t length = read_field(block, ZipExtraBlock::kLength);
    if (ZipExtraBlock::kHeaderSize + length > block.size()) return;
    if (read_field(block, ZipExtraBlock::kId) == ZipExtraBlock::kZip64Id) {
      return read_zip64_values(block.substr(ZipExtraBlock::kHeaderSize, length), content_first, stored, offset);
    }
    at += ZipExtraBlock::kHeaderSize + length;
  }
}

// The bytes one central record's entry takes from its local header on.
Span span_of(std::string_view record) {
  std::uint64_t stored = read_field(record, ZipCentral::kStoredSize);
  std::uint64_t offset = read_field(record, ZipCentral::kLocalOffset);
  const std::size_t name = read_field(record, ZipCentral::kNameLength);
  const std::size_t extra = read_field(record, ZipCentral::kExtraLength);
  apply_zip64(record.substr(ZipCentral::kSize + name, extra),
              read_field(record, ZipCentral::kContentSize) == kAllOnes32, stored, offset);
  const std::uint64_t length = ZipLocal::kSize + std::min<std::uint64_t>(stored, UINT64_MAX - ZipLocal::kSize);
  return {offset, offset > UINT64_MAX - length ? UINT64_MAX : offset + length};
}

}  // namespace

std::optional<std::string> overlapping_entries(FileWindow& file, const CentralDirectory& directory) {
  std::vector<Span> spans;
  walk_central_records(file, directory, [&](std::string_view record) { spans.push_back(span_of(record)); });
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) return std::string("the archive has entries whose data overlap");
  }
  return std::nullopt;
}

}  // namespace commands
