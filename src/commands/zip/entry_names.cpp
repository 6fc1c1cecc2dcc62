/*
 * Resolves a stored archive name purely as text, without looking at the file system: the name is
 * split at either kind of slash, and the steps kept so far act as a stack that ".." pops.
 */
#include "commands/zip/entry_names.h"

namespace commands {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_absolute(std::string_view stored) {
  if (!stored.empty() && is_separator(stored.front())) return true;
  return stored.size() >= 2 && stored[1] == ':';
}

}  // namespace

bool is_folder_entry(std::string_view stored) { return !stored.empty() && is_separator(stored.back()); }

std::optional<EntryPath> safe_entry_path(std::string_view stored) {
  if (stored.find('\0') != std::string_view::npos || is_absolute(stored)) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound is inclusive because `start` moves one past each separator; an empty last part is
  // simply dropped.
  while (start <= stored.size()) {
    std::size_t end = start;
    while (end < stored.size() && !is_separator(stored[end])) ++end;
    const std::string_view part = stored.substr(start, end - start);
    if (part == "..") {
      // "a/../b" leaves just "b", while "a/../../b" stops here at its second "..", with nothing
      // left to pop.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  EntryPath path;
  if (!is_folder_entry(stored)) {
    if (parts.empty()) return std::nullopt;
    path.name = std::move(parts.back());
    parts.pop_back();
  }
  path.folders = std::move(parts);
  return path;
}

}  // namespace commands
