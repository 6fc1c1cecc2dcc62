/*
 * Moves a selection in two stages: the paths and the destination are checked first, then each item
 * goes through `move_one`, which tries a rename and falls back to copy and removal. Items are
 * handled one after another, so an error found in the second stage leaves the earlier ones moved.
 */
#include "commands/files/move_entries.h"

#include <fmt/format.h>

#include "services/copy_tree.h"
#include "services/path_names.h"
#include "services/path_check.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;
using error::AppResult;

AppError kept_in_place(const fs::path& target, const fs::path& source) {
  return AppError::Other(fmt::format("Moved to {}, but items that changed meanwhile stay at {}",
                                     common::path_text(target), common::path_text(source)));
}

// Renames `source` into `folder` under the first free name from the bare name on; when the
// rename fails for another reason than a taken name, copies and then removes from the source
// what was copied, unless it changed meanwhile.
AppResult<fs::path> move_one(const fs::path& source, const fs::path& folder, const fs::path& name,
                             platform::FileSystem& files) {
  // With `docs` taken, counter 0 tries `docs` and counter 1 tries `docs (1)`; the loop ends at the
  // first name that is free or at another error.
  for (unsigned long counter = 0;; ++counter) {
    const fs::path target = folder / (counter == 0 ? name : numbered_name(name, counter));
    // Only a shortcut: links are followed, so a dangling link looks free here, as does a name
    // taken just afterwards. The `file_exists` answer of the rename catches both.
    if (files.status(target, true)) continue;
    const std::error_code renamed = files.rename_no_replace(source, target);
    if (!renamed) return target;
    if (renamed == std::errc::file_exists) continue;

    CopyManifest manifest;
    // Starts at the current counter, since the lower numbers were found taken. The manifest
    // records what was copied, so that the removal touches nothing else.
    auto copied = copy_to_free_name(source, folder, name, counter, LinkPolicy::Keep, files, &manifest);
    if (!copied) return copied;
    auto removed = remove_copied(manifest, files);
    if (!removed) return error::err(std::move(removed).error());
    // False means that something in the source changed and was kept; the copy is complete, yet the
    // call reports an error naming both places.
    if (!removed.value()) return error::err(kept_in_place(copied.value(), source));
    return copied;
  }
}

}  // namespace

AppResult<std::vector<std::string>> move_entries(const std::vector<std::string>& paths, const std::string& dest_dir,
                                                 platform::FileSystem& files) {
  if (paths.empty()) return error::err(AppError::Other("No files selected"));
  // Every path is checked before anything moves.
  if (auto refusal = refuse_path(dest_dir, files)) return error::err(*refusal);
  for (const auto& path : paths) {
    if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  }
  const auto dest_status = files.status(dest_dir, true);
  if (!dest_status || !S_ISDIR(dest_status->st_mode)) {
    return error::err(AppError::Other(fmt::format("Destination is not a directory: {}", dest_dir)));
  }
  const auto destination = files.canonical(dest_dir);
  if (!destination) return error::err(AppError::from_error_code(destination.error()));

  std::vector<std::string> moved;
  for (const auto& path : paths) {
    const fs::path source = item_path(path);
    const auto canonical_source = files.canonical(source);
    // Both sides are canonical, so links and `..` cannot hide the nesting: `/a` into `/a/b` is
    // refused. A source that does not resolve, such as a dangling link, skips this test.
    if (canonical_source && is_same_or_inside(destination.value(), canonical_source.value())) {
      return error::err(AppError::Other(fmt::format("Cannot move a folder into itself: {}", path)));
    }
    const auto name = final_name(source);
    if (!name) return error::err(AppError::Other("invalid path"));
    auto target = move_one(source, dest_dir, *name, files);
    if (!target) return error::err(std::move(target).error());
    moved.push_back(common::path_text(target.value()));
  }
  return moved;
}

}  // namespace commands
