// Path pieces shared by the commands, on paths held as raw bytes and read component by
// component: trailing separators and "." components are ignored, so "/a/b/", "/a/b/." and
// "/a/./b" all name b in /a.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace commands {

// The last component of `path`: trailing separators and "." components are ignored; a last
// component ".." and a path without components ("/", "", ".") give an empty view.
std::string_view final_component(std::string_view path);

// `final_component` as a path, or nothing where that is empty.
std::optional<std::filesystem::path> final_name(const std::filesystem::path& path);

// `dir` and `name` with one "/" between them (none added when `dir` is empty or already
// ends with "/").
std::string join_path(std::string_view dir, std::string_view name);

// `path` without its last component ("" for a bare relative name), or nothing for "/" and "".
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

// The item `path` names: `path` without trailing separators and "." components, so that a
// link written "link/" or "link/." is the link itself, never what it leads to. A path
// without a last name ("/", "..") comes back unchanged.
std::filesystem::path item_path(const std::filesystem::path& path);

// True when `inner` is `outer` or lies inside it, compared component by component.
bool is_same_or_inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// "{name} ({counter})": the numbered name given to an item whose name is taken.
std::filesystem::path numbered_name(const std::filesystem::path& name, unsigned long counter);

// True when `a` and `b` are the same folder (same device and inode, links followed), as
// `files` sees them.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b, platform::FileSystem& files);

}  // namespace commands
