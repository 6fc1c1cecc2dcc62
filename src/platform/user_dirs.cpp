/*
 * Finds the desktop's folder settings and reads them into a map from key to folder. read_user_dirs
 * gets the path from user_dirs_file and hands the head of that file to parse_user_dirs, which
 * takes one line at a time. The helpers there consume what they recognise from the front of the
 * line's view, so their order must follow the line: key, "=", quoted value. A line that fails at
 * one step is skipped and the rest are still read.
 */
#include "platform/user_dirs.h"

#include <cstdlib>

#include "platform/file_read.h"

namespace platform {
namespace {

constexpr std::size_t kUserDirsLimit = 64 * 1024;

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks(std::string_view& s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
}

bool consume(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// "XDG_{KEY}_DIR" up to the blanks or "=" that follow it; nothing for any other name.
std::optional<std::string> take_key(std::string_view& line) {
  if (!consume(line, "XDG_")) return std::nullopt;
  std::size_t end = 0;
  while (end < line.size() && !is_blank(line[end]) && line[end] != '=') ++end;
  std::string_view name = line.substr(0, end);
  line.remove_prefix(end);
  // After "XDG_", "MUSIC_DIR" gives "MUSIC"; a bare "_DIR" is just the four characters of the
  // suffix and would give an empty key.
  if (!name.ends_with("_DIR") || name.size() == 4) return std::nullopt;
  name.remove_suffix(4);
  return std::string(name);
}

// The text up to the closing quote, a backslash taking the next character as it is; nothing
// when the quote never closes.
std::optional<std::string> take_quoted_rest(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') return out;
    // An escaped quote is added below and so does not end the value: a\"b" gives a"b.
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return std::nullopt;
}

void drop_trailing_slashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

std::string join(const std::string& home, std::string_view folder) {
  if (folder.empty()) return home;
  return home.ends_with('/') ? home + std::string(folder) : home + "/" + std::string(folder);
}

// The folder a quoted value names: "$HOME", "$HOME/..." or an absolute path.
std::optional<std::string> folder_of(std::string_view value, const std::string& home) {
  if (!consume(value, "\"")) return std::nullopt;
  const bool relative = consume(value, "$HOME");
  // "$HOME" must end there, so "$HOMEWORK/x" is refused rather than read as a folder below home.
  if (relative && !value.starts_with('/') && !value.starts_with('"')) return std::nullopt;
  if (!relative && !value.starts_with('/')) return std::nullopt;
  auto text = take_quoted_rest(value);
  if (!text) return std::nullopt;
  if (relative) {
    // Leading slashes go so that join puts in just one: with home "/home/me", "$HOME//Music" gives
    // "/home/me/Music" and "$HOME/" gives home itself.
    std::string_view folder = *text;
    while (folder.starts_with('/')) folder.remove_prefix(1);
    text = join(home, folder);
  }
  drop_trailing_slashes(*text);
  return text;
}

}  // namespace

UserDirs parse_user_dirs(std::string_view text, const std::string& home) {
  UserDirs dirs;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline has end == npos, where end + 1 would wrap to 0, remove nothing
    // and loop for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    skip_blanks(line);
    const auto key = take_key(line);
    if (!key) continue;
    skip_blanks(line);
    if (!consume(line, "=")) continue;
    skip_blanks(line);
    if (auto folder = folder_of(line, home)) dirs[*key] = std::move(*folder);
  }
  return dirs;
}

std::string user_dirs_file(const std::string& home, const std::optional<std::string>& xdg_config_home) {
  if (xdg_config_home && xdg_config_home->starts_with('/')) return join(*xdg_config_home, "user-dirs.dirs");
  return join(join(home, ".config"), "user-dirs.dirs");
}

UserDirs read_user_dirs(const std::string& home, FileSystem& files) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  auto text = read_file_head(files, user_dirs_file(home, config ? std::optional<std::string>(config) : std::nullopt),
                             kUserDirsLimit);
  if (!text) return {};
  return parse_user_dirs(*text, home);
}

}  // namespace platform
