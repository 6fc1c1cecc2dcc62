// Where our own files under `~/.sorvanta` live, each by its own fallbacks.
#pragma once

#include <filesystem>
#include <optional>

namespace common {

enum class OwnFile {
  IndexRoots,    // index_roots.json: `HOME` (any value), else the working folder "."
  TrashJournal,  // trash_journal.json: the home folder, else no path
  Tags,          // tags/tags.json: the home folder, else "/tmp"
};

// `HOME` when set and valid Unicode (an empty value counts as set), else `USERPROFILE` under
// the same rule, else nothing.
std::optional<std::filesystem::path> home_folder();

// The file's path under `<home>/.sorvanta`, by the file's own fallbacks; nothing when it has none.
std::optional<std::filesystem::path> own_file_path(OwnFile file);

}  // namespace common
