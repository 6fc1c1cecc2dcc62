#include "commands/files/get_file_info.h"

#include "commands/files/list_directory.h"
#include "commands/shared/path_names.h"
#include "common/text.h"

namespace commands {

error::AppResult<FileEntry> get_file_info(const std::string& path, platform::FileSystem& files) {
  auto st = files.status(path, true);
  if (!st) return error::err(error::AppError::from_error_code(st.error()));
  return make_entry(common::lossy_utf8(final_component(path)), path, st.value());
}

}  // namespace commands
