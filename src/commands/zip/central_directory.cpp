#include "commands/zip/central_directory.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "commands/zip/zip_layout.h"

namespace commands {
namespace {

constexpr std::uint64_t kInt64Max = INT64_MAX;
// libzip reads this much of the file's end: the longest comment, an end record and a locator.
constexpr std::size_t kTailSize = ZipEnd::kLongestComment + ZipEnd::kSize + ZipLocator::kSize;
// Without ZIP64 libzip takes 65536 entries more each time it meets more records than the end
// record names (Info-ZIP writes the count modulo 65536).
constexpr std::uint64_t kEntryStep = 0x10000;
constexpr std::string_view kEndMagic("PK\x05\x06", 4);

constexpr std::string_view kSeveral = "the archive has more than one end of central directory record";
constexpr std::string_view kDisagree = "the archive's end record and its ZIP64 end record disagree";
constexpr std::string_view kBeyond = "the archive's central directory lies past its end record";

enum class Verdict { Readable, Unreadable, Beyond };

struct Candidate {
  Verdict verdict = Verdict::Unreadable;
  CentralDirectory directory;
};
using Checked = error::Result<Candidate, std::string>;

// Whether [offset, offset + size) ends at or before `limit`.
bool ends_by(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
  return size <= limit && offset <= limit - size;
}

Candidate bounded(const CentralDirectory& directory, std::uint64_t limit) {
  return {ends_by(directory.offset, directory.size, limit) ? Verdict::Readable : Verdict::Beyond, directory};
}

// The directory a 32-bit end record at `end_at` names.
Candidate from_end_record(std::string_view end, std::uint64_t end_at) {
  if (read_field(end, ZipEnd::kThisDisk) != 0 || read_field(end, ZipEnd::kDirectoryDisk) != 0) return {};
  const std::uint64_t entries = read_field(end, ZipEnd::kEntries);
  if (read_field(end, ZipEnd::kEntriesHere) != entries) return {};
  return bounded({read_field(end, ZipEnd::kDirectoryOffset), read_field(end, ZipEnd::kDirectorySize), entries, false},
                 end_at);
}

// Whether each 32-bit field of `end` holds all ones or the ZIP64 value.
bool agree(std::string_view end, std::string_view end64) {
  const std::pair<ZipField, ZipField> pairs[] = {{ZipEnd::kEntriesHere, ZipEnd64::kEntriesHere},
                                                 {ZipEnd::kEntries, ZipEnd64::kEntries},
                                                 {ZipEnd::kDirectorySize, ZipEnd64::kDirectorySize},
                                                 {ZipEnd::kDirectoryOffset, ZipEnd64::kDirectoryOffset}};
  return std::all_of(std::begin(pairs), std::end(pairs), [&](const auto& pair) {
    const std::uint64_t narrow = read_field(end, pair.first);
    return narrow == all_ones(pair.first) || narrow == read_field(end64, pair.second);
  });
}

// A disk number of the locator, or the ZIP64 record's when it holds all ones (as libzip reads them).
std::uint64_t disk(std::string_view locator, ZipField field, std::string_view end64, ZipField field64) {
  const std::uint64_t value = read_field(locator, field);
  return value == all_ones(field) ? read_field(end64, field64) : value;
}

// The directory named by the ZIP64 end record that the locator before `end_at` points to.
Checked from_zip64_records(FileWindow& file, std::string_view end, std::string_view locator, std::uint64_t end_at,
                           std::uint64_t tail_at) {
  const std::uint64_t end64_at = read_field(locator, ZipLocator::kEndOffset);
  if (end64_at > kInt64Max || !ends_by(end64_at, ZipEnd64::kSize, end_at - ZipLocator::kSize)) return Candidate{};
  const auto bytes = file.bytes(end64_at, ZipEnd64::kSize);
  if (!bytes || read_field(*bytes, kZipSignature) != ZipEnd64::kMagic) return Candidate{};
  const std::string end64(*bytes);
  if (!agree(end, end64)) return error::err(std::string(kDisagree));
  if (disk(locator, ZipLocator::kEndDiskLow, end64, ZipEnd64::kThisDisk) != 0 ||
      disk(locator, ZipLocator::kEndDiskHigh, end64, ZipEnd64::kDirectoryDisk) != 0) {
    return Candidate{};
  }
  const std::uint64_t entries = read_field(end64, ZipEnd64::kEntries);
  if (read_field(end64, ZipEnd64::kEntriesHere) != entries) return Candidate{};
  const CentralDirectory directory{read_field(end64, ZipEnd64::kDirectoryOffset),
                                   read_field(end64, ZipEnd64::kDirectorySize), entries, true};
  if (directory.offset > kInt64Max || directory.size > UINT64_MAX - directory.offset) return Candidate{};
  // libzip bounds it by the ZIP64 record's offset counted from the tail it read, and by the end record.
  const std::uint64_t limit = std::min(end_at, end64_at > UINT64_MAX - tail_at ? UINT64_MAX : tail_at + end64_at);
  const Candidate candidate = bounded(directory, limit);
  if (candidate.verdict == Verdict::Readable && entries > directory.size / ZipCentral::kSize) return Candidate{};
  return candidate;
}

// Whether the directory holds whole records, as many as its end record names.
bool holds_its_records(FileWindow& file, const CentralDirectory& directory) {
  const RecordWalk walk = walk_central_records(file, directory, [](std::string_view) {});
  if (!walk.fills || walk.records < directory.entries) return false;
  return directory.zip64 ? walk.records == directory.entries : (walk.records - directory.entries) % kEntryStep == 0;
}

// The end record at `at` in `tail`, the file's last bytes from `tail_at`, read as libzip does.
Checked read_candidate(FileWindow& file, std::string_view tail, std::size_t at, std::uint64_t tail_at) {
  const std::string_view end = tail.substr(at, ZipEnd::kSize);
  const std::uint64_t end_at = tail_at + at;
  if (read_field(end, ZipEnd::kCommentLength) > tail.size() - at - ZipEnd::kSize) return Candidate{};
  const std::string_view locator = at >= ZipLocator::kSize ? tail.substr(at - ZipLocator::kSize, ZipLocator::kSize)
                                                           : std::string_view();
  const bool zip64 = !locator.empty() && read_field(locator, kZipSignature) == ZipLocator::kMagic;
  Checked candidate = zip64 ? from_zip64_records(file, end, locator, end_at, tail_at)
                            : Checked(from_end_record(end, end_at));
  if (candidate && candidate->verdict == Verdict::Readable && !holds_its_records(file, candidate->directory)) {
    candidate->verdict = Verdict::Unreadable;
  }
  return candidate;
}

}  // namespace

error::Result<std::optional<CentralDirectory>, std::string> find_central_directory(FileWindow& file) {
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), kTailSize));
  const std::uint64_t tail_at = file.length() - tail_size;
  const auto bytes = tail_size >= ZipEnd::kSize ? file.bytes(tail_at, tail_size) : std::nullopt;
  if (!bytes) return std::optional<CentralDirectory>{};
  const std::string tail(*bytes);
  std::optional<CentralDirectory> found;
  std::optional<CentralDirectory> empty;  // whichever libzip takes, nothing is extracted from it
  bool beyond = false;
  // With a whole tail libzip leaves room for a locator before the first end record it tries.
  const std::size_t first = tail_size == kTailSize ? ZipLocator::kSize : 0;
  for (auto at = tail.find(kEndMagic, first); at != std::string::npos && at + ZipEnd::kSize <= tail.size();
       at = tail.find(kEndMagic, at + 1)) {
    auto candidate = read_candidate(file, tail, at, tail_at);
    if (!candidate) return error::err(std::move(candidate.error()));
    beyond |= candidate->verdict == Verdict::Beyond;
    if (candidate->verdict != Verdict::Readable) continue;
    if (candidate->directory.size == 0) {
      empty = candidate->directory;
      continue;
    }
    if (found) return error::err(std::string(kSeveral));
    found = candidate->directory;
  }
  if (!found && !empty && beyond) return error::err(std::string(kBeyond));
  return found ? found : empty;
}

RecordWalk walk_central_records(FileWindow& file, const CentralDirectory& directory,
                                const std::function<void(std::string_view record)>& visit) {
  RecordWalk walk;
  if (directory.size > UINT64_MAX - directory.offset) return walk;
  const std::uint64_t end = directory.offset + directory.size;
  for (std::uint64_t at = directory.offset; at < end;) {
    const auto fixed = end - at >= ZipCentral::kSize ? file.bytes(at, ZipCentral::kSize) : std::nullopt;
    if (!fixed || read_field(*fixed, kZipSignature) != ZipCentral::kMagic) return walk;
    const std::uint64_t length = ZipCentral::kSize + read_field(*fixed, ZipCentral::kNameLength) +
                                 read_field(*fixed, ZipCentral::kExtraLength) +
                                 read_field(*fixed, ZipCentral::kCommentLength);
    const auto record = length <= end - at ? file.bytes(at, static_cast<std::size_t>(length)) : std::nullopt;
    if (!record) return walk;
    visit(*record);
    ++walk.records;
    at += length;
  }
  walk.fills = true;
  return walk;
}

}  // namespace commands
