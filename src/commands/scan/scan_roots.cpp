/*
 * Turns a scan's scope into the paths to walk, never an empty list.
 */
#include "commands/scan/scan_roots.h"

#include "commands/files/list_volumes.h"

namespace commands {

std::vector<std::string> machine_scope_roots(const std::optional<std::string>& scope, const std::string& root,
                                             platform::FileSystem& files) {
  // An empty optional differs from any text, so a missing scope returns here too.
  if (scope != "machine") return {root};
  std::vector<std::string> roots;
  for (const auto& volume : list_volumes(files)) roots.push_back(volume.mount_point);
  if (roots.empty()) roots.push_back(root);
  return roots;
}

}  // namespace commands
