/*
 * Creates, deletes, renames, moves and copies single items named by text paths. Each operation has
 * its paths checked first, then works out the names it needs and acts through the given
 * FileSystem. Renaming and moving meet in rename_into, which fails on a taken name, while copying
 * goes through copy_to_free_name, which looks for another one. System error codes become AppError
 * on the way out.
 */
#include "commands/files/file_ops.h"

#include <cerrno>

#include <sys/stat.h>

#include "services/copy_tree.h"
#include "services/path_names.h"
#include "services/path_check.h"
#include "common/text.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;
using error::AppResult;
using error::Unit;

AppError invalid_path() { return AppError::Other("invalid path"); }

AppResult<Unit> done(std::error_code ec) {
  if (ec) return error::err(AppError::from_error_code(ec));
  return Unit{};
}

// A target that is the source itself: nothing to do but make sure the source is there.
AppResult<std::string> unchanged(const fs::path& source, const fs::path& answer, platform::FileSystem& files) {
  // Links are not followed, so a link that leads nowhere still counts as present.
  if (auto st = files.status(source, false); !st) return error::err(AppError::from_error_code(st.error()));
  return common::path_text(answer);
}

// Renames `source` to `folder`/`name`, refusing to replace what is there.
AppResult<std::string> rename_into(const fs::path& source, const fs::path& source_folder, const fs::path& folder,
                                   const fs::path& name, platform::FileSystem& files) {
  const fs::path target = folder / name;
  // Without this case, giving an item its current name would fail as taken, because the item
  // itself is at the target. Both parts must match: /a/x to /b/x is a real move. The folders go
  // through same_folder because one folder can be written in several ways.
  if (final_name(source) == name && same_folder(source_folder, folder, files)) return unchanged(source, target, files);
  // No existence check comes before this call; a taken target is reported as its error.
  if (auto ec = files.rename_no_replace(source, target)) return error::err(AppError::from_error_code(ec));
  return common::path_text(target);
}

// A slash would lead into another folder, and a NUL would cut the name short in system calls.
// "a.b" and "..." pass.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::optional<AppError> refuse_paths(const std::string& src, const std::string& dest_dir,
                                     const platform::FileSystem& files) {
  // The source is checked first, so its refusal is the one reported when both paths are refused.
  if (auto refusal = refuse_path(src, files)) return refusal;
  return refuse_path(dest_dir, files);
}

}  // namespace

AppResult<Unit> create_dir(const std::string& path, platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  return done(create_dir_all(path, files));
}

AppResult<Unit> delete_item(const std::string& path, platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  // "/", "." or "a/..": no item of its own, the deletion would take a folder it does not name.
  if (!final_name(path)) return error::err(invalid_path());
  return done(files.remove_tree(item_path(path)));
}

AppResult<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                   platform::FileSystem& files) {
  if (auto refusal = refuse_path(old_path, files)) return error::err(*refusal);
  if (!is_plain_name(new_name)) return error::err(invalid_path());
  const fs::path source = item_path(old_path);
  const fs::path folder = parent_folder(source).value_or(source);
  // The same folder is passed as the present and the new place, so only the name can change.
  return rename_into(source, folder, folder, new_name, files);
}

AppResult<std::string> move_item(const std::string& src, const std::string& dest_dir, platform::FileSystem& files) {
  if (auto refusal = refuse_paths(src, dest_dir, files)) return error::err(*refusal);
  // The name and parent are taken from the item_path form, as in delete_item, so that the link
  // itself is moved and not what it leads to.
  const fs::path source = item_path(src);
  const auto name = final_name(source);
  if (!name) return error::err(invalid_path());
  return rename_into(source, parent_folder(source).value_or(fs::path()), dest_dir, *name, files);
}

AppResult<std::string> copy_item(const std::string& src, const std::string& dest_dir, platform::FileSystem& files) {
  if (auto refusal = refuse_paths(src, dest_dir, files)) return error::err(*refusal);
  // Unlike the other operations on existing items, this one skips item_path: links are followed,
  // so the copy holds what the link leads to.
  const fs::path source(src);
  const auto name = final_name(source);
  if (!name) return error::err(invalid_path());
  auto target = copy_to_free_name(source, dest_dir, *name, 0, LinkPolicy::Follow, files);
  if (!target) return error::err(std::move(target).error());
  return common::path_text(target.value());
}

}  // namespace commands
