#include "commands/trash/list_trash.h"

#include <algorithm>

#include "commands/shared/home.h"
#include "commands/shared/path_names.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "common/text.h"

namespace commands::trash_native {
namespace {

namespace fs = std::filesystem;
using error::AppError;

// The oldest record for the name in the trash; else, for an item the trash renamed, the newest
// record of the original path its info file names.
const TrashJournalEntry* matching_record(const Journal& journal, const platform::TrashDir& dir,
                                         const std::string& raw_name, const std::string& name,
                                         platform::FileSystem& files) {
  for (const auto& record : journal) {
    if (record.key == name) return &record;
  }
  const auto original = info_original(dir, raw_name, files);
  if (!original) return nullptr;
  const std::string original_text = common::path_text(*original);
  const std::string original_name = common::lossy_utf8(final_component(original->string()));
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    if (it->key == original_name && it->key != name && it->original_path == original_text) return &*it;
  }
  return nullptr;
}

TrashEntry listed_item(const platform::TrashDir& dir, const platform::DirEntry& entry, const Journal& journal,
                       platform::FileSystem& files) {
  const fs::path path = dir.files() / entry.name;
  TrashEntry item;
  item.deleted_at = millis(entry.status.st_mtim);
  item.is_dir = S_ISDIR(entry.status.st_mode);
  item.size = item.is_dir ? recursive_size(path, files) : static_cast<std::uint64_t>(entry.status.st_size);
  item.name = common::lossy_utf8(entry.name);
  if (const auto* record = matching_record(journal, dir, entry.name, item.name, files)) {
    item.name = record->name;
    item.original_path = record->original_path;
  }
  item.trash_path = common::path_text(path);
  return item;
}

}  // namespace

error::AppResult<std::vector<TrashEntry>> list_trash(platform::FileSystem& files) {
  const Journal journal = read_journal(files);
  const auto home = dirs_home();
  if (!home) return error::err(AppError::Other("Cannot get home directory"));

  std::vector<TrashEntry> items;
  for (const auto& dir : trash_dirs(*home, files)) {
    for_each_entry(dir.files(), files, [&](const platform::DirEntry& entry) {
      if (entry.name.starts_with('.')) return;
      items.push_back(listed_item(dir, entry, journal, files));
    });
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const TrashEntry& a, const TrashEntry& b) { return a.deleted_at > b.deleted_at; });
  return items;
}

}  // namespace commands::trash_native
