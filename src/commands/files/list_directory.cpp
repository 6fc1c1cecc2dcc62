#include "commands/files/list_directory.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <tbb/parallel_pipeline.h>
#include <tbb/parallel_sort.h>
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

// An entry as listed, packed beside the others: this head, its name (lossy UTF-8) and, for a
// name that is not ASCII, its lower-cased form (the sort key). The path is the folder's and the
// name's, written, never kept.
struct Head {
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  const char* kind = nullptr;  // a kind id, which lives as long as the program
  std::uint32_t kind_size = 0;
  std::uint32_t name_size = 0;
  std::uint32_t key_size = 0;  // 0: the name is ASCII and its own key
  bool is_dir = false;
};
// A head and a name take less room than the name's JSON, which holds the name twice in a text
// of more than 64 bytes: the text can be written over them (see `answer_text`).
static_assert(sizeof(Head) <= 64);

struct Packed {
  Head head;
  std::string_view name;
  std::string_view key;
};

Packed unpack(std::string_view buffer, std::size_t at) {
  Packed p;
  std::memcpy(&p.head, buffer.data() + at, sizeof(Head));
  p.name = buffer.substr(at + sizeof(Head), p.head.name_size);
  p.key = p.head.key_size == 0 ? p.name : buffer.substr(at + sizeof(Head) + p.head.name_size, p.head.key_size);
  return p;
}

struct Listing {
  std::string prefix;              // the folder as lossy UTF-8, ending in "/"
  std::string packed;              // the entries, in the folder's order
  std::vector<std::size_t> order;  // where each entry starts in `packed`, in answer order
  bool count_text = false;         // whether `text_size` is counted (for `answer_text` only)
  std::size_t text_size = 2;       // the answer text's length: "[]", the entries' texts and commas

  // `entry` set to the entry `p` (its strings' room reused).
  void fill(FileEntry& entry, const Packed& p) const {
    entry.name.assign(p.name);
    entry.path.assign(prefix).append(p.name);
    entry.is_dir = p.head.is_dir;
    entry.size = p.head.size;
    entry.modified = p.head.modified;
    entry.kind.assign(p.head.kind, p.head.kind_size);
  }
};

// `entry`'s JSON text in `out` (cleared first).
void write_entry(std::string& out, const FileEntry& entry) {
  out.clear();
  common::JsonWriter writer(out);
  common::write_json(writer, entry);
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char ascii_lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// An entry's place in the answer: folders first, then by lower-cased name (bytes), then the
// folder's order, so that every pair compares one way and the sort needs no stability.
struct SortKey {
  std::string_view key;  // the lower-cased name, in the text `sort_entries` makes
  std::size_t at = 0;    // where the entry starts in `packed`
  std::uint32_t index = 0;
  bool is_dir = false;

  bool operator<(const SortKey& other) const {
    if (is_dir != other.is_dir) return is_dir;
    if (const int c = key.compare(other.key); c != 0) return c < 0;
    return index < other.index;
  }
};

// Folders first, then by lower-cased name, equal names in the folder's order. The keys are
// lowered once into one text, and compared as bytes.
void sort_entries(Listing& listing) {
  const std::string_view packed = listing.packed;
  std::string text;
  for (const std::size_t at : listing.order) {
    for (const char c : unpack(packed, at).key) text += static_cast<char>(ascii_lower(c));
  }
  // The text is whole now: views into it stay valid.
  std::vector<SortKey> keys(listing.order.size());
  std::size_t from = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Packed p = unpack(packed, listing.order[i]);
    keys[i] = SortKey{std::string_view(text).substr(from, p.key.size()), listing.order[i],
                      static_cast<std::uint32_t>(i), p.head.is_dir};
    from += p.key.size();
  }
  tbb::this_task_arena::isolate([&] { tbb::parallel_sort(keys.begin(), keys.end()); });
  for (std::size_t i = 0; i < keys.size(); ++i) listing.order[i] = keys[i].at;
}

// Packs a folder entry named `name` (lossy UTF-8) and, when asked, counts its text. The kind of a name is
// that of any path ending in it.
void add_entry(Listing& listing, const platform::DirEntry& d, const std::string& name, FileEntry& scratch,
               std::string& text) {
  Head head;
  head.is_dir = S_ISDIR(d.status.st_mode);
  head.size = static_cast<std::uint64_t>(d.status.st_size);
  head.modified = file_entry_from_status({}, d.status).modified;
  const std::string_view kind = classify_kind(d.name, head.is_dir);
  head.kind = kind.data();
  head.kind_size = static_cast<std::uint32_t>(kind.size());
  head.name_size = static_cast<std::uint32_t>(name.size());
  const std::string key = is_ascii(name) ? std::string() : common::to_lower(name);
  head.key_size = static_cast<std::uint32_t>(key.size());

  const std::size_t at = listing.packed.size();
  listing.packed.append(reinterpret_cast<const char*>(&head), sizeof head).append(name).append(key);
  listing.order.push_back(at);
  if (!listing.count_text) return;
  listing.fill(scratch, unpack(listing.packed, at));
  write_entry(text, scratch);
  listing.text_size += text.size() + (listing.order.size() > 1 ? 1 : 0);
}

// Names read at a time, and batches in flight: their metadata is read on the pool while the
// folder is read on and the rows are made in order; at most a few MiB held at once.
constexpr std::size_t kBatch = 256;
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

// Packs the batch's entries; the first failure in the folder's order stops it.
std::optional<std::error_code> add_rows(Batch& batch, const std::string& parent_text, Listing& listing,
                                        FileEntry& scratch, std::string& text) {
  for (std::size_t i = 0; i < batch.names.size(); ++i) {
    const Status& s = batch.statuses[i];
    // Removed between reading the folder and reading its metadata: no longer there.
    if (s.failure == std::errc::no_such_file_or_directory) continue;
    if (s.failure) return s.failure;
    const platform::DirEntry d{std::move(batch.names[i]), s.status};
    const std::string name = common::lossy_utf8(d.name);
    if (name.starts_with('.')) continue;
    if (is_system_protected_entry(name, S_ISDIR(d.status.st_mode), parent_text)) continue;
    add_entry(listing, d, name, scratch, text);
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
  FileEntry scratch;
  std::string text;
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
    failure = add_rows(*batch, parent_text, listing, scratch, text);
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

// The folder's entries in answer order; with `count_text`, the length of `answer_text` too.
error::AppResult<Listing> list_entries(const std::string& path, platform::FileSystem& files, bool count_text) {
  const std::string folder = normalize_volume_path(path).native();
  if (!files.status(folder, true)) return error::err(error::AppError::NotFound(path));
  const std::string parent_text = common::lossy_utf8(folder);

  auto reader = files.read_dir(folder);
  if (!reader) return error::err(error::AppError::from_error_code(reader.error()));

  Listing listing;
  listing.count_text = count_text;
  // The path's text is the folder's and the name's: "/" never continues a UTF-8 sequence.
  listing.prefix = common::lossy_utf8(join_path(folder, ""));
  if (auto failure = read_rows(*reader, parent_text, listing)) {
    return error::err(error::AppError::from_error_code(*failure));
  }
  sort_entries(listing);
  return listing;
}

// The answer text in one buffer of its exact length, and no other copy of the entries beside
// it: the heads and names go to the buffer's front in answer order and the packed entries are
// freed; then each entry's JSON is written from the back, the last entry first. An entry's
// text is longer than its head and name, so it never reaches an entry not yet written.
common::JsonText answer_text(Listing listing) {
  common::JsonText answer;
  std::string& text = answer.text;
  text.reserve(listing.text_size);
  text += '[';
  for (std::size_t& at : listing.order) {
    const Packed p = unpack(listing.packed, at);
    Head head = p.head;
    head.key_size = 0;
    at = text.size();
    text.append(reinterpret_cast<const char*>(&head), sizeof head).append(p.name);
  }
  std::string().swap(listing.packed);
  text.resize(listing.text_size);

  std::size_t end = text.size() - 1;
  text[end] = ']';
  FileEntry scratch;
  std::string piece;
  for (std::size_t i = listing.order.size(); i-- > 0;) {
    listing.fill(scratch, unpack(text, listing.order[i]));
    write_entry(piece, scratch);
    end -= piece.size();
    std::memcpy(text.data() + end, piece.data(), piece.size());
    if (i > 0) text[--end] = ',';
    // Entry i's head and name, read above, start at order[i]; those before it end there. Each
    // entry's JSON holds its name and the record's field names, more than a head and a name.
    assert(end >= listing.order[i] && "an entry's JSON reached a head not yet read");
  }
  return answer;
}

// The listing in columns (`list_directory_columns`); kinds numbered in order of first use.
common::JsonText columns_text(const Listing& listing) {
  common::JsonText answer;
  common::JsonWriter writer(answer.text);
  std::vector<std::string_view> kinds;
  writer.begin_object();
  writer.key("folder");
  writer.string(listing.prefix);
  writer.key("rows");
  writer.begin_array();
  for (const std::size_t at : listing.order) {
    const Packed p = unpack(listing.packed, at);
    const std::string_view kind(p.head.kind, p.head.kind_size);
    auto known = std::find(kinds.begin(), kinds.end(), kind);
    if (known == kinds.end()) known = kinds.insert(kinds.end(), kind);
    writer.string(p.name);
    writer.number(std::uint64_t{p.head.is_dir ? 1U : 0U});
    writer.number(p.head.size);
    writer.number(p.head.modified);
    writer.number(static_cast<std::uint64_t>(known - kinds.begin()));
  }
  writer.end_array();
  writer.key("kinds");
  writer.begin_array();
  for (const std::string_view kind : kinds) writer.string(kind);
  writer.end_array();
  writer.end_object();
  return answer;
}

}  // namespace

error::AppResult<std::vector<FileEntry>> list_directory_entries(const std::string& path, platform::FileSystem& files) {
  auto listing = list_entries(path, files, false);
  if (!listing) return error::err(listing.error());
  std::vector<FileEntry> out(listing.value().order.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    listing.value().fill(out[i], unpack(listing.value().packed, listing.value().order[i]));
  }
  return out;
}

error::AppResult<common::JsonText> list_directory(const std::string& path, platform::FileSystem& files) {
  auto listing = list_entries(path, files, true);
  if (!listing) return error::err(listing.error());
  return answer_text(std::move(listing.value()));
}

error::AppResult<common::JsonText> list_directory_columns(const std::string& path, platform::FileSystem& files) {
  auto listing = list_entries(path, files, false);
  if (!listing) return error::err(listing.error());
  return columns_text(listing.value());
}

}  // namespace commands
