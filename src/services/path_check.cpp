/*
 * Asks the file system's check_path and turns an error code into an AppError.
 */
#include "services/path_check.h"
#include "platform/file_ops.h"

namespace commands {

std::optional<error::AppError> refuse_path(std::string_view path, const platform::FileSystem& files) {
  if (auto ec = files.check_path(path)) return error::AppError::from_error_code(ec);
  return std::nullopt;
}

}  // namespace commands
