// What the file browser's single-item commands (`create_dir`, `delete_item`, `rename_item`,
// `move_item`, `copy_item`) share: their refusals and the rename that never replaces.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// "invalid path": a path without the last name an operation needs.
error::AppError invalid_path();

// Success, or the error code as "IO error: {}".
error::AppResult<error::Unit> unit_or_io_error(std::error_code ec);

// Renames `source` (in `source_folder`) to `folder`/`name` and answers the new path, refusing to
// replace what is there; a target that is the source itself changes nothing.
error::AppResult<std::string> rename_into(const std::filesystem::path& source,
                                          const std::filesystem::path& source_folder,
                                          const std::filesystem::path& folder, const std::filesystem::path& name,
                                          platform::FileSystem& files);

// `refuse_path`'s refusal of `src`, else of `dest_dir`.
std::optional<error::AppError> refuse_paths(const std::string& src, const std::string& dest_dir,
                                            const platform::FileSystem& files);

}  // namespace commands
