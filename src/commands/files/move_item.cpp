/*
 * Checks both paths, splits the source into folder and name, and leaves the move to `rename_into`
 * under the unchanged name.
 */
#include "commands/files/move_item.h"

#include "commands/files/item_ops.h"
#include "services/path_check.h"
#include "services/path_names.h"

namespace commands {

error::AppResult<std::string> move_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files) {
  if (auto refusal = refuse_paths(src, dest_dir, files)) return error::err(*refusal);
  const std::filesystem::path source = item_path(src);
  const auto name = final_name(source);
  if (!name) return error::err(invalid_path());
  // The source's folder serves only to recognise a move to where the item already is.
  return rename_into(source, parent_folder(source).value_or(std::filesystem::path()), dest_dir, *name, files);
}

}  // namespace commands
