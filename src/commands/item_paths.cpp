/*
 * Takes paths apart, rebuilds them and compares them as text; only same_folder asks the file
 * system. final_name and parent_folder both build on the pieces from split, and item_path joins
 * their results again.
 */
#include "commands/item_paths.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

namespace commands {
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
  // `<=` allows a last round at the end of the text, which yields an empty piece after a trailing
  // "/". For "a/b" the rounds start at 0 and 2, then pos is 4 and the loop ends.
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
  const Parts parts = split(path);
  if (parts.names.empty() || parts.names.back() == "..") return std::nullopt;
  return fs::path(parts.names.back());
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  Parts parts = split(path);
  if (parts.names.empty()) {
    // "./" has the parent ""; "/" and "" have none.
    if (parts.leading_dot) return fs::path();
    return std::nullopt;
  }
  parts.names.pop_back();
  // Restores the start that split keeps apart from the names: "/a" gives "/", "./a/b" gives "./a"
  // and "a" gives "".
  fs::path out = parts.rooted ? fs::path("/") : parts.leading_dot ? fs::path(".") : fs::path();
  for (const auto& name : parts.names) out /= name;
  return out;
}

// Gives the path without doubled or trailing separators and inner "." pieces: "/data//docs/./a/"
// becomes "/data/docs/a". A path without a final name, such as "/" or "a/..", comes back
// unchanged.
fs::path item_path(const fs::path& path) {
  const auto name = final_name(path);
  const auto parent = parent_folder(path);
  if (!name || !parent) return path;
  return *parent / *name;
}

// Compares whole components, so "/data/docs2" is not inside "/data/docs". Links and ".." are not
// resolved; both paths count as written.
bool is_same_or_inside(const fs::path& inner, const fs::path& outer) {
  auto in = inner.begin();
  for (const auto& piece : outer) {
    if (piece.empty()) continue;  // a trailing separator
    if (in == inner.end() || *in != piece) return false;
    ++in;
  }
  return true;
}

fs::path numbered_name(const fs::path& name, unsigned long counter) {
  return fmt::format("{} ({})", name.native(), counter);
}

bool same_folder(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  // parent_folder gives "" for a bare name, which means the current folder, but stat fails on an
  // empty path.
  const char* pa = a.empty() ? "." : a.c_str();
  const char* pb = b.empty() ? "." : b.c_str();
  if (::stat(pa, &sa) != 0 || ::stat(pb, &sb) != 0) return false;
  // Equal device and inode mean one and the same object, so testing the type of `a` covers `b`
  // too.
  return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace commands
