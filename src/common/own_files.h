// Where our own files under `~/.sorvanta` live, each by its own fallbacks.
#pragma once

#include <filesystem>
#include <optional>

namespace common {

enum class OwnFile {
  IndexRoots,    // index_roots.json: `HOME` (any value), else `kSharedFallback`
  TrashJournal,  // trash_journal.json: the home folder, else no path
  Tags,          // tags/tags.json: the home folder, else `kSharedFallback`
};

// Where a file stands in for a missing home: a folder every user shares, so the folders made
// below it must be this user's alone (`commands::own_file_in_private_folder`).
inline const std::filesystem::path kSharedFallback = "/tmp";

// `HOME` when set and valid Unicode (an empty value counts as set), else `USERPROFILE` under
// the same rule, else nothing.
std::optional<std::filesystem::path> home_folder();

// The file's path under `<home>/.sorvanta`, by the file's own fallbacks; nothing when it has none.
std::optional<std::filesystem::path> own_file_path(OwnFile file);

// True when `file` has no home now and lives under `kSharedFallback`.
bool on_shared_fallback(OwnFile file);

}  // namespace common
