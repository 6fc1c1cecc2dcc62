#include "commands/files/delete_item.h"

#include "commands/files/item_ops.h"
#include "services/path_check.h"
#include "services/path_names.h"
#include "platform/file_ops.h"

namespace commands {

error::AppResult<error::Unit> delete_item(const std::string& path, platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  // "/", "." or "a/..": no item of its own, the deletion would take a folder it does not name.
  if (!final_name(path)) return error::err(invalid_path());
  return unit_or_io_error(files.remove_tree(item_path(path)));
}

}  // namespace commands
