/*
 * Checks the path, then creates the folder with its missing parents and turns the error code into
 * the command's result.
 */
#include "commands/files/create_dir.h"

#include "commands/files/item_ops.h"
#include "services/copy_tree.h"
#include "services/path_check.h"

namespace commands {

error::AppResult<error::Unit> create_dir(const std::string& path, platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  return unit_or_io_error(create_dir_all(path, files));
}

}  // namespace commands
