// Small pure helpers on paths held as raw bytes.
#pragma once

#include <string>
#include <string_view>

namespace commands {

// The last component of `path`: trailing separators and "." components are ignored; a last
// component ".." and a path without components ("/", "", ".") give an empty view.
std::string_view final_component(std::string_view path);

// `dir` and `name` with one "/" between them (none added when `dir` is empty or already
// ends with "/").
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace commands
