// Writing below one folder without ever leaving it: every step is taken relative to an open
// folder descriptor and never follows a symbolic link, so neither a name nor a link already
// inside the folder can lead a write elsewhere. Used to extract archives.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

class FileSystem;

// A file being written under a hidden temporary name, until `ContainedDir::commit` names it.
// Dropped uncommitted, it removes itself.
class PendingFile {
 public:
  PendingFile(int folder, UniqueFd fd, std::string temp_name);
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int fd() const { return fd_.get(); }

 private:
  friend class ContainedDir;
  UniqueFd folder_;  // a duplicate of the folder's descriptor
  UniqueFd fd_;
  std::string temp_name_;
};

// Reached through `FileSystem` (open_contained, make_contained_folders, create_pending,
// commit_pending), so that a test can fail each step.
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

  // A new empty file (0666 before the umask) under a hidden name in the open folder `folder`.
  static error::Result<PendingFile, std::error_code> create_pending(int folder);

  // Names the written file `name` in its folder. Only a regular file already there is replaced;
  // ELOOP for a symbolic link there, EEXIST for anything else (nothing is replaced).
  static std::error_code commit(PendingFile& file, const std::string& name);

  ContainedDir(UniqueFd root, std::filesystem::path path) : root_(std::move(root)), path_(std::move(path)) {}
  UniqueFd root_;
  std::filesystem::path path_;
};

}  // namespace platform
