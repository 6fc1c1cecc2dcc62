/*
 * Builds the sorted file entries of one tag and drops its vanished paths from the store. Each
 * stored path ends up in one of three ways: as an entry made from its metadata, in the list of
 * gone paths, or skipped and left in the tag. The store is changed after all paths have been
 * examined, through an update that works on the tag's current list and not on the copy read at the
 * start.
 */
#include "commands/tags/tag_file_entries.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "ai_classify/tags_store.h"
#include "services/file_kinds.h"
#include "services/path_names.h"
#include "common/text.h"

namespace commands {
namespace {

namespace fs = std::filesystem;

// Other errors, such as a refused permission, do not prove that the file is missing, so they must
// not cost the path its tag.
bool really_gone(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

FileEntry entry_of(const std::string& path, const struct stat& st) {
  const auto name = final_name(path);
  const bool is_dir = S_ISDIR(st.st_mode);
  return FileEntry{
      .name = name ? common::path_text(*name) : std::string(),
      .path = path,
      .is_dir = is_dir,
      .size = static_cast<std::uint64_t>(st.st_size),
      .modified = st.st_mtime > 0 ? static_cast<std::uint64_t>(st.st_mtime) : 0,
      .kind = std::string(classify_kind(path, is_dir)),
  };
}

// Drops `gone` from the tag as it stands now, so paths added meanwhile survive.
void forget_gone(const std::string& tag, const std::vector<std::string>& gone, platform::FileSystem& files) {
  (void)ai_classify::update_tags_db(
      [&](ai_classify::TagsDb& db) {
        const auto found = db.find(tag);
        if (found == db.end()) return;
        // Every occurrence goes, so a path listed twice in the tag leaves no copy behind.
        std::erase_if(found->second, [&](const std::string& path) {
          return std::find(gone.begin(), gone.end(), path) != gone.end();
        });
        // `found` is still valid here, because only the list inside the tag has changed so far.
        if (found->second.empty()) db.erase(found);
      },
      files);
}

// By lower-cased name, byte by byte; equal keys keep their order.
std::vector<FileEntry> sorted_by_name(std::vector<FileEntry> entries) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) keys.emplace_back(common::to_lower(entries[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FileEntry> sorted;
  sorted.reserve(entries.size());
  // Each index occurs once among the keys, so no entry is moved from twice.
  for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
  return sorted;
}

}  // namespace

std::vector<FileEntry> tag_file_entries(const std::string& tag, platform::FileSystem& files) {
  const auto db = ai_classify::read_tags_db(files);
  const auto found = db.find(tag);
  // An unknown tag gives an empty list, and the answer is then empty too.
  const std::vector<std::string> paths = found == db.end() ? std::vector<std::string>{} : found->second;

  std::vector<FileEntry> entries;
  std::vector<std::string> gone;
  for (const auto& path : paths) {
    if (files.check_path(path)) continue;  // a path the system calls would read as another one
    const auto st = files.status(path, true);
    if (st) {
      entries.push_back(entry_of(path, st.value()));
    } else if (really_gone(st.error())) {
      gone.push_back(path);
    }
  }
  forget_gone(tag, gone, files);

  return sorted_by_name(std::move(entries));
}

}  // namespace commands
