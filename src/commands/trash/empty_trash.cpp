#include "commands/trash/empty_trash.h"

#include <cerrno>
#include <string_view>

#include "commands/shared/home.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"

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

}  // namespace

error::AppResult<error::Unit> empty_trash(platform::FileSystem& files) {
  const auto home = dirs_home();
  if (!home) return error::err(AppError::Other("Cannot get home directory"));
  for (const auto& dir : trash_dirs(*home, files)) {
    empty_items(dir, files);
    drop_orphan_infos(dir, files);
  }
  return update_journal([](Journal& journal) {
    journal.clear();
    return true;
  }, files);
}

}  // namespace commands::trash_native
