/*
 * Walks the scope's roots one after another and streams the entries whose names contain the search
 * term. A name is tested by the walk's own name filter and again in the visitor; the visitor then
 * drops hidden paths, reads the status and hands the entry to one batch shared by all roots. The
 * cancel flag is checked before each root and at each item without an error, and it decides
 * whether the last batch goes out.
 */
#include "commands/scan/search_files.h"

#include <algorithm>
#include <vector>

#include "commands/scan/scan_roots.h"
#include "services/cancel.h"
#include "services/path_names.h"
#include "services/scan_events.h"
#include "services/scan_filters.h"
#include "services/volumes.h"
#include "common/text.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kNameBatch = 100;

class EntryBatch {
 public:
  // Keeps only a reference to the sink, which must outlive the batch.
  EntryBatch(const EventSink& sink, std::optional<std::uint32_t> id) : sink_(sink), id_(id) {}
  void add(const FileEntry& e) {
    items_.push_back(entry_json(e));
    if (items_.size() == kNameBatch) flush();
  }
  void flush() {
    if (items_.empty()) return;
    sink_.emit("search-files-partial", partial_payload("search_id", id_, "entries", std::move(items_)));
    // The move leaves the old value unspecified, so a fresh array is needed before the next add.
    items_ = common::Json::array();
  }

 private:
  const EventSink& sink_;
  std::optional<std::uint32_t> id_;
  common::Json items_ = common::Json::array();
};

// Whether the lower-cased `name` (raw bytes) holds `term`; an ASCII name is lower-cased in
// `scratch`.
bool name_contains(std::string_view name, const std::string& term, std::string& scratch) {
  // One byte of 0x80 or above sends the name through lossy UTF-8 and the full lower-casing; pure
  // ASCII needs neither and reuses the buffer.
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return common::to_lower(common::lossy_utf8(name)).find(term) != std::string::npos;
  }
  scratch.assign(name);
  for (char& c : scratch) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scratch.find(term) != std::string::npos;
}

// The same for a walked item: below the root its name as read, since normalising changes only
// a leading part of the path.
bool name_contains(const WalkItem& item, const std::string& term, std::string& scratch) {
  // An item without a folder is the root itself, so its name has to come from the normalised path.
  if (!item.folder) {
    return common::to_lower(file_name_text(normalize_volume_path(item.path))).find(term) != std::string::npos;
  }
  return name_contains(item.folder->entries[item.index].name, term, scratch);
}

}  // namespace

// "*.TXT" becomes ".txt" and is matched anywhere, so "a.txt.bak" matches too; a pattern of only
// "*" becomes empty and matches every name.
std::string search_term(std::string_view pattern) {
  std::string bare;
  for (char c : pattern) {
    if (c != '*') bare += c;
  }
  return common::to_lower(bare);
}

// Parent folders count as well: everything below "/home/u/.config" is hidden, and so is a path
// with a ".." component.
bool is_hidden_path(const fs::path& path) {
  for (const auto& part : path) {
    const std::string text = part.string();
    if (!text.empty() && text[0] == '.') return true;
  }
  return false;
}

SearchSummary search_files(std::optional<std::uint32_t> search_id, const std::string& root,
                           const SearchOptions& options, const std::optional<std::string>& scope, const EventSink& sink,
                           platform::FileSystem& files) {
  const CancelFlag flag = flag_for(search_id);
  const std::string term = search_term(options.pattern);
  const std::uint64_t depth = options.max_depth.value_or(kSearchDefaultDepth);
  const bool machine = scope == "machine";
  EntryBatch batch(sink, search_id);
  std::uint64_t total = 0;
  std::string scratch;

  for (const auto& each : machine_scope_roots(scope, root, files)) {
    if (is_cancelled(flag)) break;
    // "/a/b/" names b: without its trailing separators the root is a candidate like any entry.
    const fs::path walk_root = item_path(each);
    const bool is_slash = walk_root == fs::path("/");
    WalkSettings settings = scan_walk_settings(walk_root, depth);
    settings.read_ahead = true;
    // Files whose names do not match are passed over unseen; folders come to be descended into.
    settings.wants_name = [&](std::string_view name) { return name_contains(name, term, scratch); };
    walk_tree(
        walk_root, settings,
        [&](const WalkItem& item) {
          if (item.error) return Visit::Continue;
          if (is_cancelled(flag)) return Visit::Quit;
          if (!search_walk_accepts(item, machine && is_slash, is_slash)) return Visit::Skip;
          // Folders arrive here whatever their names; Continue passes over the entry without
          // pruning what lies below it.
          if (!name_contains(item, term, scratch)) return Visit::Continue;
          const fs::path path = normalize_volume_path(item.path);
          if (!options.include_hidden && is_hidden_path(path)) return Visit::Continue;
          if (final_component(path.native()).empty()) return Visit::Continue;  // "/", a last ".."
          // Read only after the name and hidden checks pass; an entry whose status can't be had is
          // neither counted nor sent.
          auto status = walk_status(item, true);
          if (!status) return Visit::Continue;
          ++total;
          batch.add(file_entry_from_status(path.native(), *status));
          return Visit::Continue;
        },
        files);
  }
  // The total still counts withheld entries: cancelled after 250 matches, it says 250 though only
  // two batches of 100 were sent.
  if (!is_cancelled(flag)) batch.flush();
  return SearchSummary{total, is_cancelled(flag)};
}

}  // namespace commands
