/*
 * Checks both paths, takes the last name of the source and copies the item into the destination
 * folder under that name or a free variant of it.
 */
#include "commands/files/copy_item.h"

#include "commands/files/item_ops.h"
#include "services/copy_tree.h"
#include "services/path_check.h"
#include "services/path_names.h"
#include "common/text.h"

namespace commands {

error::AppResult<std::string> copy_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files) {
  if (auto refusal = refuse_paths(src, dest_dir, files)) return error::err(*refusal);
  const std::filesystem::path source(src);
  const auto name = final_name(source);
  if (!name) return error::err(invalid_path());
  auto target = copy_to_free_name(source, dest_dir, *name, 0, LinkPolicy::Follow, files);
  if (!target) return error::err(std::move(target).error());
  // The answer is the path really used, which differs from dest_dir/name when that name was taken.
  return common::path_text(target.value());
}

}  // namespace commands
