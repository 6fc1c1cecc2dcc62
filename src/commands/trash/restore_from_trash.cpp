#include "commands/trash/restore_from_trash.h"

#include <fmt/format.h>

#include "services/copy_tree.h"
#include "services/home.h"
#include "services/path_check.h"
#include "services/path_names.h"
#include "services/typed_store.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands::trash_native {
namespace {

namespace fs = std::filesystem;
using error::AppError;
using error::AppResult;
using error::Unit;

AppError io(const std::error_code& ec) { return AppError::from_error_code(ec); }
AppError taken(const std::string& original_path) {
  return AppError::Other(fmt::format("Already exists: {}", original_path));
}

// Another name of the item in its trash folder: not the name itself, beginning with its stem,
// with the same extension.
bool is_other_name_of(const fs::path& candidate, const fs::path& target) {
  const std::string name = candidate.string();
  return name != target.string() && name.starts_with(target.stem().string()) &&
         candidate.extension() == target.extension();
}

// The item at `trash_path`; when that is gone, the item under another name of it whose info
// file says it came from `original_path` (any other is not the one asked for).
AppResult<fs::path> find_source(const std::string& trash_path, const std::string& original_path,
                                platform::FileSystem& files) {
  if (files.status(trash_path, true)) return fs::path(trash_path);
  const auto not_found = [&] { return error::err(AppError::NotFound(trash_path)); };
  const auto home = dirs_home();
  const auto target = final_name(trash_path);
  if (!home || !target || target->stem().empty()) return not_found();
  const platform::TrashDir dir = trash_dir_of(trash_path, *home, files);
  std::optional<fs::path> found;
  const bool read = for_each_entry(dir.files(), files, [&](const platform::DirEntry& entry) {
    if (found || !is_other_name_of(fs::path(entry.name), *target)) return;
    const auto origin = read_info(dir, entry.name, files).origin;
    if (origin && same_origin(original_path, *origin)) found = dir.files() / entry.name;
  });
  if (!read || !found) return not_found();
  return *found;
}

AppResult<Unit> move_folder(const fs::path& source, const std::string& destination, platform::FileSystem& files) {
  const auto ec = files.rename_no_replace(source, destination);
  if (!ec) return Unit{};
  if (ec == std::errc::file_exists) return error::err(taken(destination));
  if (ec != std::errc::cross_device_link) return error::err(io(ec));
  // Claim the destination first so that the copy never merges into a folder already there.
  if (auto made = files.make_dir(destination)) {
    return error::err(made == std::errc::file_exists ? taken(destination) : io(made));
  }
  if (auto copied = copy_dir_recursive(source, destination, files); !copied) return copied;
  if (auto removed = files.remove_tree(source)) return error::err(io(removed));
  return Unit{};
}

AppResult<Unit> move_file(const fs::path& source, const std::string& destination, platform::FileSystem& files) {
  const auto ec = files.rename_no_replace(source, destination);
  if (!ec) return Unit{};
  if (ec == std::errc::file_exists) return error::err(taken(destination));
  if (auto copied = files.copy_file_new(source, destination)) {
    return error::err(copied == std::errc::file_exists ? taken(destination) : io(copied));
  }
  if (auto removed = files.remove_tree(source)) return error::err(io(removed));
  return Unit{};
}

// Drops the record of the item named `trash_name` whose info file said `info`.
AppResult<Unit> forget(const std::string& trash_name, const ItemInfo& info, platform::FileSystem& files) {
  return update_journal(
      [&](Journal& journal) {
        const auto found = record_of(journal, trash_name, info);
        if (found) journal.erase(journal.begin() + static_cast<std::ptrdiff_t>(*found));
        return found.has_value();
      },
      files);
}

}  // namespace

AppResult<Unit> restore_from_trash(const std::string& trash_path, const std::string& original_path,
                                   platform::FileSystem& files) {
  for (const auto& path : {trash_path, original_path}) {
    if (auto refused = refuse_path(path, files)) return error::err(std::move(*refused));
  }
  auto source = find_source(trash_path, original_path, files);
  if (!source) return error::err(std::move(source).error());
  if (original_path.empty()) return error::err(AppError::Other("Original path unknown (not deleted by Sorvanta)"));

  if (auto parent = parent_folder(original_path); parent && !parent->empty()) {
    if (auto ec = create_dir_all(*parent, files)) return error::err(io(ec));
  }
  const std::string raw_name(final_component(source->string()));
  const auto home = dirs_home();
  const auto dir = home ? std::optional(trash_dir_of(*source, *home, files)) : std::nullopt;
  const ItemInfo info = dir ? read_info(*dir, raw_name, files) : ItemInfo{};

  auto st = files.status(*source, true);
  const bool is_folder = st && S_ISDIR(st->st_mode);
  auto moved = is_folder ? move_folder(*source, original_path, files) : move_file(*source, original_path, files);
  if (!moved) return moved;

  if (dir) drop_info(*dir, raw_name, files);
  // The item is back: a record that cannot be dropped now is left for the log, not the answer.
  if (auto forgot = forget(common::lossy_utf8(raw_name), info, files); !forgot) {
    log_line(files, "trash record of " + original_path + " not dropped: " + forgot.error().to_string());
  }
  return Unit{};
}

}  // namespace commands::trash_native
