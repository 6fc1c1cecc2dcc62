/*
 * Shared steps of the single-item commands: a caller first has its paths checked, then hands
 * `rename_into` a source together with its folder and the wanted name. Failures travel back as
 * `AppError` values, and system codes become one through `AppError::from_error_code`.
 */
#include "commands/files/item_ops.h"

#include "services/path_check.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;
using error::AppResult;

// A target that is the source itself: nothing to do but make sure the source is there.
AppResult<std::string> unchanged(const fs::path& source, const fs::path& answer, platform::FileSystem& files) {
  if (auto st = files.status(source, false); !st) return error::err(AppError::from_error_code(st.error()));
  return common::path_text(answer);
}

}  // namespace

AppError invalid_path() { return AppError::Other("invalid path"); }

AppResult<error::Unit> unit_or_io_error(std::error_code ec) {
  if (ec) return error::err(AppError::from_error_code(ec));
  return error::Unit{};
}

AppResult<std::string> rename_into(const fs::path& source, const fs::path& source_folder, const fs::path& folder,
                                   const fs::path& name, platform::FileSystem& files) {
  const fs::path target = folder / name;
  // Comes before the rename because the target exists in this case and would be refused as taken:
  // moving `/a/x` into `/a` gives `/a/x` again. The folders are compared only when the names
  // match.
  if (final_name(source) == name && same_folder(source_folder, folder, files)) return unchanged(source, target, files);
  if (auto ec = files.rename_no_replace(source, target)) return error::err(AppError::from_error_code(ec));
  return common::path_text(target);
}

std::optional<AppError> refuse_paths(const std::string& src, const std::string& dest_dir,
                                     const platform::FileSystem& files) {
  if (auto refusal = refuse_path(src, files)) return refusal;
  return refuse_path(dest_dir, files);
}

}  // namespace commands
