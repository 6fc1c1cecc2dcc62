// Writing below one folder without ever leaving it: every step is taken relative to an open
// folder descriptor and never follows a symbolic link, so neither a name nor a link already
// inside the folder can lead a write elsewhere. Used to extract archives, whose files are
// written in the folders made here by `FileSystem::create_replacement_in`.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

class FileSystem;

// Reached through `FileSystem` (open_contained, make_contained_folders), so that a test can
// fail each step; files below it are written as replacements (`create_replacement_in`).
class ContainedDir {
 public:
  // The root as it was opened.
  const std::filesystem::path& path() const { return path_; }

 private:
  friend class FileSystem;

  // Opens the folder `root` (links followed for the root itself only).
  static error::Result<ContainedDir, std::error_code> open(const std::filesystem::path& root);

  // Opens the folder `parts` below the root, creating each missing one (0777 before the umask).
  // ELOOP when a symbolic link stands on the way, ENOTDIR when anything else but a folder does.
  error::Result<UniqueFd, std::error_code> make_folders(const std::vector<std::string>& parts) const;

  ContainedDir(UniqueFd root, std::filesystem::path path) : root_(std::move(root)), path_(std::move(path)) {}
  UniqueFd root_;
  std::filesystem::path path_;
};

}  // namespace platform
