/*
 * Lists the visible items of all trash folders, newest first. The journal is read once, so all
 * items are matched against the same snapshot; each item then combines its directory entry, its
 * info file and, where one matches, its journal record.
 */
#include "commands/trash/list_trash.h"

#include <algorithm>

#include "services/home.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "common/text.h"

namespace commands::trash_native {
namespace {

namespace fs = std::filesystem;
using error::AppError;

// Name, origin and time from the item's record; without one, the origin and time its info file
// gives, else its own name and modification time.
TrashEntry listed_item(const platform::TrashDir& dir, const platform::DirEntry& entry, const Journal& journal,
                       platform::FileSystem& files) {
  const fs::path path = dir.files() / entry.name;
  const ItemInfo info = read_info(dir, entry.name, files);
  TrashEntry item;
  item.name = common::lossy_utf8(entry.name);
  // The info file's date or the modification time is set first as a fallback; a matching record
  // overwrites it below.
  item.deleted_at = info.deleted_at.value_or(millis(entry.status.st_mtim));
  if (info.origin) item.original_path = common::path_text(*info.origin);
  // The lookup needs the name the item has in the trash folder, so it must come before `item.name`
  // is replaced by the recorded one.
  if (const auto found = record_of(journal, item.name, info)) {
    const auto& record = journal[*found];
    item.name = record.name;
    item.original_path = record.original_path;
    item.deleted_at = record.deleted_at;
  }
  item.is_dir = S_ISDIR(entry.status.st_mode);
  // A folder's own st_size says nothing about its contents, so its tree is added up.
  item.size = item.is_dir ? recursive_size(path, files) : static_cast<std::uint64_t>(entry.status.st_size);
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
  // Times 3000, 5000, 3000 come out as 5000, 3000, 3000, with the two equal ones in the order they
  // were found.
  std::stable_sort(items.begin(), items.end(),
                   [](const TrashEntry& a, const TrashEntry& b) { return a.deleted_at > b.deleted_at; });
  return items;
}

}  // namespace commands::trash_native
