#include "commands/trash/empty_trash.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "services/home.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands::trash_native {
namespace {

namespace fs = std::filesystem;
using error::AppError;

constexpr std::string_view kInfoSuffix = ".trashinfo";

// Removes every item with its info file; removal never follows a link out of the trash.
void empty_items(const platform::TrashDir& dir, platform::FileSystem& files) {
  for_each_entry(dir.files(), files, [&](const platform::DirEntry& entry) {
    const auto ec = files.remove_tree(dir.files() / entry.name);
    if (!ec || ec == std::errc::no_such_file_or_directory) drop_info(dir, entry.name, files);
  });
}

// Removes the info files whose item is gone.
void drop_orphan_infos(const platform::TrashDir& dir, platform::FileSystem& files) {
  for_each_entry(dir.info(), files, [&](const platform::DirEntry& entry) {
    if (!entry.name.ends_with(kInfoSuffix)) return;
    const std::string item = entry.name.substr(0, entry.name.size() - kInfoSuffix.size());
    auto st = files.status(dir.files() / item, false);
    if (!st && st.error() == std::errc::no_such_file_or_directory) files.remove_tree(dir.info() / entry.name);
  });
}

// Keeps the records of the items in the trash now (ones that could not be removed, or moved
// there meanwhile) and drops all others.
void keep_records_of_items_left(Journal& journal, const fs::path& home, platform::FileSystem& files) {
  std::vector<bool> kept(journal.size(), false);
  for (const auto& dir : trash_dirs(home, files)) {
    for_each_entry(dir.files(), files, [&](const platform::DirEntry& entry) {
      const auto found = record_of(journal, common::lossy_utf8(entry.name), read_info(dir, entry.name, files));
      if (found) kept[*found] = true;
    });
  }
  Journal left;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (kept[i]) left.push_back(std::move(journal[i]));
  }
  journal = std::move(left);
}

}  // namespace

error::AppResult<error::Unit> empty_trash(platform::FileSystem& files) {
  const auto home = dirs_home();
  if (!home) return error::err(AppError::Other("Cannot get home directory"));
  for (const auto& dir : trash_dirs(*home, files)) {
    empty_items(dir, files);
    drop_orphan_infos(dir, files);
  }
  return update_journal(
      [&](Journal& journal) {
        keep_records_of_items_left(journal, *home, files);
        return true;
      },
      files);
}

}  // namespace commands::trash_native
