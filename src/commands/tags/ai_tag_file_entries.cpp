/*
 * Turns the stored paths of one tag into file entries sorted by name, and prunes the paths that no
 * longer exist. The status calls work on a copy of the tag's list; the vanished paths are then
 * dropped in a separate update that looks the tag up again.
 */
#include "commands/tags/ai_tag_file_entries.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "ai_classify/tags_store.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

namespace fs = std::filesystem;

// ENOTDIR counts as gone as well: once /a is a plain file, nothing can stand at /a/b.
bool really_gone(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// Drops `gone` from the tag as it stands now, so paths added meanwhile survive.
void forget_gone(const std::string& tag, const std::vector<std::string>& gone, platform::FileSystem& files) {
  (void)ai_classify::update_tags_db(
      [&](ai_classify::TagsDb& db) {
        const auto found = db.find(tag);
        // The tag may have been removed since the caller read it.
        if (found == db.end()) return;
        std::erase_if(found->second,
                      [&](const std::string& path) { return std::find(gone.begin(), gone.end(), path) != gone.end(); });
        // This also removes a tag whose list was already empty, since the caller gets here even
        // with nothing in `gone`.
        if (found->second.empty()) db.erase(found);
      },
      files);
}

// By lower-cased name, byte by byte; equal keys keep their order.
std::vector<FileEntry> sorted_by_name(std::vector<FileEntry> entries) {
  // Each name is lower-cased once and paired with its index: "b", "A", "a" give (b,0), (a,1),
  // (a,2), so the result is "A", "a", "b".
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) keys.emplace_back(common::to_lower(entries[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FileEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
  return sorted;
}

}  // namespace

std::vector<FileEntry> ai_tag_file_entries(const std::string& tag, platform::FileSystem& files) {
  const auto db = ai_classify::read_tags_db(files);
  const auto found = db.find(tag);
  const std::vector<std::string> paths = found == db.end() ? std::vector<std::string>{} : found->second;

  std::vector<FileEntry> entries;
  std::vector<std::string> gone;
  for (const auto& path : paths) {
    // Such a path enters neither list, so it is not shown but stays in the tag.
    if (files.check_path(path)) continue;  // a path the system calls would read as another one
    const auto st = files.status(path, true);
    if (st) {
      entries.push_back(file_entry_from_status(path, st.value(), {.path_as_given = true}));
    } else if (really_gone(st.error())) {
      gone.push_back(path);
    }
  }
  forget_gone(tag, gone, files);

  return sorted_by_name(std::move(entries));
}

}  // namespace commands
