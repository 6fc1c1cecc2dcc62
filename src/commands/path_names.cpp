/*
 * Works on the path's bytes alone, without touching the file system.
 */
#include "commands/path_names.h"

namespace commands {

// Strips from the end until a real component is left: "a/b/./" loses "/", ".", then "/" again and
// gives "b". The result points into `path`, whose bytes must outlive it.
std::string_view final_component(std::string_view path) {
  while (!path.empty()) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == ".") {
      path.remove_suffix(last.size());
      continue;
    }
    if (last == "..") return {};
    return last;
  }
  return {};
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace commands
