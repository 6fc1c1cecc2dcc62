#include "commands/files/list_directory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <optional>

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include "commands/files/system_entries.h"
#include "common/json_write.h"
#include "common/text.h"
#include "platform/dir_reader.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "services/file_kinds.h"
#include "services/path_names.h"
#include "services/volumes.h"

namespace commands {
namespace {

constexpr std::uint32_t kAsciiName = std::numeric_limits<std::uint32_t>::max();

// An entry as listed, without its path (the folder's and the name's): a million of them are
// held while they are sorted and written.
struct Row {
  std::string name;  // lossy UTF-8
  std::string_view kind;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  std::uint32_t key = kAsciiName;  // index of the lower-cased name in `Listing::keys`
  bool is_dir = false;
};

struct Listing {
  std::string prefix;  // the folder as lossy UTF-8, ending in "/"
  std::vector<Row> rows;
  std::vector<std::string> keys;  // lower-cased names that are not ASCII

  FileEntry entry(const Row& row) const {
    return FileEntry{.name = row.name,
                     .path = prefix + row.name,
                     .is_dir = row.is_dir,
                     .size = row.size,
                     .modified = row.modified,
                     .kind = std::string(row.kind)};
  }
};

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char ascii_lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Folders first, then by lower-cased name (bytes), stable; ASCII names compared without copies.
void sort_rows(Listing& listing) {
  const auto key_of = [&](const Row& r) {
    return r.key == kAsciiName ? std::string_view(r.name) : std::string_view(listing.keys[r.key]);
  };
  std::stable_sort(listing.rows.begin(), listing.rows.end(), [&](const Row& a, const Row& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    const std::string_view ka = key_of(a);
    const std::string_view kb = key_of(b);
    return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(),
                                        [](char x, char y) { return ascii_lower(x) < ascii_lower(y); });
  });
}

// The row of a folder entry; its name as lossy UTF-8. The kind of a name is that of any path
// ending in it.
Row row_of(const platform::DirEntry& d, std::string name, Listing& listing) {
  Row row;
  row.name = std::move(name);
  row.is_dir = S_ISDIR(d.status.st_mode);
  row.size = static_cast<std::uint64_t>(d.status.st_size);
  row.modified = file_entry_from_status({}, d.status).modified;
  row.kind = classify_kind(d.name, row.is_dir);
  if (!is_ascii(row.name)) {
    row.key = static_cast<std::uint32_t>(listing.keys.size());
    listing.keys.push_back(common::to_lower(row.name));
  }
  return row;
}

// Names read at a time, and batches in flight: their metadata is read on the pool while the
// folder is read on and the rows are made in order; at most a few MiB held at once.
constexpr std::size_t kBatch = 1024;
constexpr std::size_t kBatchesInFlight = 8;

struct Status {
  struct stat status {};
  std::error_code failure;
};

struct Batch {
  std::vector<std::string> names;
  std::vector<Status> statuses;
};

// The metadata of the batch's names in the reader's folder, in their order.
void read_statuses(const platform::DirReader& reader, Batch& batch) {
  batch.statuses.resize(batch.names.size());
  for (std::size_t i = 0; i < batch.names.size(); ++i) {
    auto status = reader.status_of(batch.names[i]);
    if (status) batch.statuses[i].status = status.value();
    else batch.statuses[i].failure = status.error();
  }
}

// Makes the rows of the batch's entries; the first failure in the folder's order stops it.
std::optional<std::error_code> add_rows(Batch& batch, const std::string& parent_text, Listing& listing) {
  for (std::size_t i = 0; i < batch.names.size(); ++i) {
    const Status& s = batch.statuses[i];
    // Removed between reading the folder and reading its metadata: no longer there.
    if (s.failure == std::errc::no_such_file_or_directory) continue;
    if (s.failure) return s.failure;
    const platform::DirEntry d{std::move(batch.names[i]), s.status};
    std::string name = common::lossy_utf8(d.name);
    if (name.starts_with('.')) continue;
    if (is_system_protected_entry(name, S_ISDIR(d.status.st_mode), parent_text)) continue;
    listing.rows.push_back(row_of(d, std::move(name), listing));
  }
  return std::nullopt;
}

// Reads the folder's entries into rows: names in order, their metadata on the pool, the rows
// made in the folder's order. The error is the first one in that order.
std::optional<std::error_code> read_rows(platform::DirReader& reader, const std::string& parent_text,
                                         Listing& listing) {
  std::optional<std::error_code> failure;       // of an entry, in order
  std::optional<std::error_code> read_failure;  // of the folder, after the names read before it
  std::atomic<bool> stopped = false;
  const auto next_batch = [&](tbb::flow_control& control) -> std::shared_ptr<Batch> {
    if (stopped) {
      control.stop();
      return nullptr;
    }
    auto names = reader.next_names(kBatch);
    if (!names) read_failure = names.error();
    if (!names || names->empty()) {
      control.stop();
      return nullptr;
    }
    return std::make_shared<Batch>(Batch{std::move(names).value(), {}});
  };
  const auto read_batch = [&](std::shared_ptr<Batch> batch) {
    if (!stopped) read_statuses(reader, *batch);
    return batch;
  };
  const auto add_batch = [&](const std::shared_ptr<Batch>& batch) {
    if (failure) return;
    failure = add_rows(*batch, parent_text, listing);
    if (failure) stopped = true;
  };
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_pipeline(
        kBatchesInFlight,
        tbb::make_filter<void, std::shared_ptr<Batch>>(tbb::filter_mode::serial_in_order, next_batch) &
            tbb::make_filter<std::shared_ptr<Batch>, std::shared_ptr<Batch>>(tbb::filter_mode::parallel, read_batch) &
            tbb::make_filter<std::shared_ptr<Batch>, void>(tbb::filter_mode::serial_in_order, add_batch));
  });
  return failure ? failure : read_failure;
}

error::AppResult<Listing> list_rows(const std::string& path, platform::FileSystem& files) {
  const std::string folder = normalize_volume_path(path).native();
  if (!files.status(folder, true)) return error::err(error::AppError::NotFound(path));
  const std::string parent_text = common::lossy_utf8(folder);

  auto reader = files.read_dir(folder);
  if (!reader) return error::err(error::AppError::from_error_code(reader.error()));

  Listing listing;
  // The path's text is the folder's and the name's: "/" never continues a UTF-8 sequence.
  listing.prefix = common::lossy_utf8(join_path(folder, ""));
  if (auto failure = read_rows(*reader, parent_text, listing)) {
    return error::err(error::AppError::from_error_code(*failure));
  }
  sort_rows(listing);
  return listing;
}

std::size_t digits(std::uint64_t v) {
  std::size_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

// The text's length when no character needs escaping, and a little more.
std::size_t expected_length(const Listing& listing) {
  constexpr std::size_t kFixed = sizeof(R"({"name":"","path":"","is_dir":false,"size":,"modified":,"kind":""},)") - 1;
  std::size_t total = 2;
  for (const Row& row : listing.rows) {
    total += kFixed + 2 * row.name.size() + listing.prefix.size() + digits(row.size) + digits(row.modified) +
             row.kind.size();
  }
  return total + total / 256;
}

}  // namespace

error::AppResult<std::vector<FileEntry>> list_directory_entries(const std::string& path, platform::FileSystem& files) {
  auto listing = list_rows(path, files);
  if (!listing) return error::err(listing.error());
  std::vector<FileEntry> out;
  out.reserve(listing.value().rows.size());
  for (const Row& row : listing.value().rows) out.push_back(listing.value().entry(row));
  return out;
}

error::AppResult<common::JsonText> list_directory(const std::string& path, platform::FileSystem& files) {
  auto listing = list_rows(path, files);
  if (!listing) return error::err(listing.error());
  common::JsonText text;
  text.text.reserve(expected_length(listing.value()));
  common::JsonWriter writer(text.text);
  writer.begin_array();
  for (const Row& row : listing.value().rows) common::write_json(writer, listing.value().entry(row));
  writer.end_array();
  return text;
}

}  // namespace commands
