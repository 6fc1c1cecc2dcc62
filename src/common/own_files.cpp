/*
 * Builds the paths of the program's own files from environment variables read anew on each call;
 * nothing is created or checked on disk. own_file_path and on_shared_fallback apply the same home
 * rule per file, so a change to one needs the same change in the other.
 */
#include "common/own_files.h"

#include <cstdlib>

#include "common/text.h"

namespace common {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> unicode_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return fs::path(value);
}

}  // namespace

std::optional<fs::path> home_folder() {
  if (auto home = unicode_env("HOME")) return home;
  return unicode_env("USERPROFILE");
}

std::optional<fs::path> own_file_path(OwnFile file) {
  switch (file) {
    case OwnFile::IndexRoots: {
      // Read without the UTF-8 check, so a HOME that is not valid Unicode is still used here and
      // USERPROFILE is not consulted.
      const char* home = std::getenv("HOME");
      return (home ? fs::path(home) : kSharedFallback) / ".sorvanta" / "index_roots.json";
    }
    case OwnFile::TrashJournal: {
      auto home = home_folder();
      if (!home) return std::nullopt;
      return *home / ".sorvanta" / "trash_journal.json";
    }
    case OwnFile::Tags: return home_folder().value_or(kSharedFallback) / ".sorvanta" / "tags" / "tags.json";
  }
  // Reached only by a value outside the enumerators.
  return std::nullopt;
}

bool on_shared_fallback(OwnFile file) {
  switch (file) {
    case OwnFile::IndexRoots: return std::getenv("HOME") == nullptr;
    case OwnFile::TrashJournal: return false;
    case OwnFile::Tags: return !home_folder();
  }
  return false;
}

}  // namespace common
