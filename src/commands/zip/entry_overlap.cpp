#include "commands/zip/entry_overlap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regular_file.h"

namespace commands {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kRecordSignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kRecordSize = 46;
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::uint32_t kTooLarge32 = 0xFFFFFFFF;

std::uint64_t little(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::optional<std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  auto read = platform::read_at(fd, offset, length);
  if (!read || read.value().size() != length) return std::nullopt;
  return std::move(read.value());
}

struct Directory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The central directory's place, from the end record (and its ZIP64 form when it has one).
std::optional<Directory> find_directory(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kEndSize)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t tail_size = std::min<std::uint64_t>(size, kEndSize + kLongestComment);
  const auto tail = read_at(fd, size - tail_size, tail_size);
  if (!tail) return std::nullopt;
  std::size_t end = tail->size() - kEndSize + 1;
  do {
    --end;
    if (little(*tail, end, 4) == kEndSignature) break;
  } while (end > 0);
  if (little(*tail, end, 4) != kEndSignature) return std::nullopt;
  Directory directory{little(*tail, end + 16, 4), little(*tail, end + 12, 4)};
  const std::uint64_t end_at = size - tail_size + end;
  if (directory.offset != kTooLarge32 && directory.size != kTooLarge32) return directory;
  if (end_at < 20) return std::nullopt;
  const auto locator = read_at(fd, end_at - 20, 20);
  if (!locator || little(*locator, 0, 4) != kZip64LocatorSignature) return std::nullopt;
  const auto end64 = read_at(fd, little(*locator, 8, 8), 56);
  if (!end64 || little(*end64, 0, 4) != kZip64EndSignature) return std::nullopt;
  return Directory{little(*end64, 48, 8), little(*end64, 40, 8)};
}

// The ZIP64 values of a record's extra field that replace its 32-bit fields set to all ones.
void apply_zip64(std::string_view extra, std::uint64_t& stored, std::uint64_t& offset, bool size_first) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const auto id = little(extra, at, 2);
    const auto length = little(extra, at + 2, 2);
    if (at + 4 + length > extra.size()) return;
    if (id == 0x0001) {
      std::size_t field = at + 4;
      auto next = [&](std::uint64_t& value) {
        if (field + 8 > at + 4 + length) return;
        value = little(extra, field, 8);
        field += 8;
      };
      std::uint64_t ignored = 0;
      if (size_first) next(ignored);  // the content size comes first
      if (stored == kTooLarge32) next(stored);
      if (offset == kTooLarge32) next(offset);
      return;
    }
    at += 4 + length;
  }
}

}  // namespace

std::optional<std::string> overlapping_entries(int fd) {
  const auto directory = find_directory(fd);
  if (!directory) return std::nullopt;
  const auto records = read_at(fd, directory->offset, directory->size);
  if (!records) return std::nullopt;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // start, end
  for (std::size_t at = 0; at + kRecordSize <= records->size();) {
    if (little(*records, at, 4) != kRecordSignature) break;
    const std::size_t name = little(*records, at + 28, 2);
    const std::size_t extra = little(*records, at + 30, 2);
    const std::size_t comment = little(*records, at + 32, 2);
    if (at + kRecordSize + name + extra + comment > records->size()) break;
    std::uint64_t stored = little(*records, at + 20, 4);
    std::uint64_t offset = little(*records, at + 42, 4);
    apply_zip64(std::string_view(*records).substr(at + kRecordSize + name, extra), stored, offset,
                little(*records, at + 24, 4) == kTooLarge32);
    const std::uint64_t length = kLocalHeaderSize + std::min(stored, UINT64_MAX - kLocalHeaderSize);
    spans.emplace_back(offset, offset > UINT64_MAX - length ? UINT64_MAX : offset + length);
    at += kRecordSize + name + extra + comment;
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return std::string("the archive has entries whose data overlap");
  }
  return std::nullopt;
}

}  // namespace commands
