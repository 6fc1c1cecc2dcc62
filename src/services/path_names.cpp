/*
 * Takes paths apart and compares them. Apart from same_folder, which asks the file system, the
 * functions work on the text alone: they resolve no links and do not collapse "..". final_name and
 * parent_folder each yield one half of a path, and item_path joins the halves again without
 * trailing slashes or dots.
 */
#include "services/path_names.h"
#include "platform/file_ops.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace commands {

// Works from the end: "a/b/./" loses its slash, then the ".", then another slash, and gives "b".
// The result is a view into `path`, so it is valid only as long as that text. Empty for "", "/"
// and paths ending in "..".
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
  // An empty `dir` gets no slash, which would turn a relative name into an absolute one.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

namespace {

namespace fs = std::filesystem;

struct Parts {
  bool rooted = false;
  bool leading_dot = false;  // "./x": the path starts with the current folder
  std::vector<std::string> names;
};

// Splits at "/"; empty pieces and "." pieces after the first are dropped.
Parts split(const fs::path& path) {
  const std::string& text = path.native();
  Parts parts;
  parts.rooted = !text.empty() && text.front() == '/';
  std::size_t pos = 0;
  bool first = true;
  // With "<=", a path ending in "/" takes one more round with an empty piece, which is dropped;
  // the last step sets pos to size + 1 and ends the loop.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('/', pos), text.size());
    const std::string piece = text.substr(pos, end - pos);
    if (piece == "." && first && !parts.rooted) parts.leading_dot = true;
    if (!piece.empty() && piece != ".") parts.names.push_back(piece);
    if (!piece.empty()) first = false;
    pos = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<fs::path> final_name(const fs::path& path) {
  const std::string_view name = final_component(path.native());
  if (name.empty()) return std::nullopt;
  return fs::path(name);
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  Parts parts = split(path);
  if (parts.names.empty()) {
    // "./" has the parent ""; "/" and "" have none.
    if (parts.leading_dot) return fs::path();
    return std::nullopt;
  }
  parts.names.pop_back();
  // The start of the path is kept: "/x" gives "/", "./x" gives "." and "x" gives "".
  fs::path out = parts.rooted ? fs::path("/") : parts.leading_dot ? fs::path(".") : fs::path();
  for (const auto& name : parts.names) out /= name;
  return out;
}

// "a/b/." becomes "a/b"; a path without a final name, such as "/" or "a/..", comes back unchanged.
fs::path item_path(const fs::path& path) {
  const auto name = final_name(path);
  const auto parent = parent_folder(path);
  if (!name || !parent) return path;
  return *parent / *name;
}

// Compares whole components, so "/ab" is not inside "/a". An empty `outer` contains every path.
bool is_same_or_inside(const fs::path& inner, const fs::path& outer) {
  auto in = inner.begin();
  for (const auto& piece : outer) {
    if (piece.empty()) continue;  // a trailing separator
    if (in == inner.end() || *in != piece) return false;
    ++in;
  }
  return true;
}

// The number follows the extension: "a.txt" with 2 gives "a.txt (2)".
fs::path numbered_name(const fs::path& name, unsigned long counter) {
  return fmt::format("{} ({})", name.native(), counter);
}

bool same_folder(const fs::path& a, const fs::path& b, platform::FileSystem& files) {
  const auto sa = files.status(a.empty() ? fs::path(".") : a, true);
  const auto sb = files.status(b.empty() ? fs::path(".") : b, true);
  if (!sa || !sb) return false;
  // Device and inode together identify a folder, so different spellings or links to it still
  // match; two paths to one plain file do not.
  return S_ISDIR(sa->st_mode) && sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
}

}  // namespace commands
