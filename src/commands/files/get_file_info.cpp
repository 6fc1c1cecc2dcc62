/*
 * Looks up one path with links followed and turns its status, or the error, into the command's
 * answer.
 */
#include "commands/files/get_file_info.h"
#include "platform/file_ops.h"

namespace commands {

error::AppResult<FileEntry> get_file_info(const std::string& path, platform::FileSystem& files) {
  auto st = files.status(path, true);
  if (!st) return error::err(error::AppError::from_error_code(st.error()));
  return file_entry_from_status(path, st.value());
}

}  // namespace commands
