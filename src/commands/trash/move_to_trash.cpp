#include "commands/trash/move_to_trash.h"

#include <chrono>

#include "services/path_check.h"
#include "services/path_names.h"
#include "services/typed_store.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

using error::AppError;

std::uint64_t now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The size the listing will show: a folder's tree, else the item's own length (a link's own).
std::uint64_t item_size(const std::string& path, platform::FileSystem& files) {
  auto own = files.status(path, false);
  if (!own) return 0;
  if (S_ISDIR(own->st_mode)) return trash_native::recursive_size(path, files);
  return static_cast<std::uint64_t>(own->st_size);
}

}  // namespace

error::AppResult<error::Unit> move_to_trash(const std::string& path, platform::FileSystem& files) {
  if (auto refused = refuse_path(path, files)) return error::err(std::move(*refused));
  auto st = files.status(path, true);
  if (!st) return error::err(AppError::NotFound(path));

  TrashJournalEntry record;
  record.key = common::lossy_utf8(final_component(path));
  record.name = record.key;
  record.is_dir = S_ISDIR(st->st_mode);
  record.size = item_size(path, files);
  record.original_path = common::lossy_utf8(path);
  record.deleted_at = now_millis();

  const auto moved = files.move_to_trash(path);
  if (!moved) return error::err(AppError::Other("Failed to move to system trash: " + moved.error()));
  const auto recorded = trash_native::update_journal(
      [&](trash_native::Journal& journal) {
        // An emptying that ran since the move took the item already; its record would outlive it.
        auto st = files.status(moved.value(), false);
        if (!st && st.error() == std::errc::no_such_file_or_directory) return false;
        journal.push_back(record);
        return true;
      },
      files);
  // The move is done: its info file carries the origin that listing and restoring need.
  if (!recorded)
    log_line(files, "trash record of " + record.original_path + " not written: " + recorded.error().to_string());
  return error::Unit{};
}

}  // namespace commands
