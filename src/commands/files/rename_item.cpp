/*
 * Renames an item in place: `rename_into` gets the same folder as source and destination, so only
 * the last name can differ.
 */
#include "commands/files/rename_item.h"

#include "commands/files/item_ops.h"
#include "services/path_check.h"
#include "services/path_names.h"

namespace commands {
namespace {

// A `/` would lead the target into another folder, and a NUL would end the path early in system
// calls.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

error::AppResult<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                          platform::FileSystem& files) {
  if (auto refusal = refuse_path(old_path, files)) return error::err(*refusal);
  if (!is_plain_name(new_name)) return error::err(invalid_path());
  const std::filesystem::path source = item_path(old_path);
  const std::filesystem::path folder = parent_folder(source).value_or(source);
  return rename_into(source, folder, folder, new_name, files);
}

}  // namespace commands
