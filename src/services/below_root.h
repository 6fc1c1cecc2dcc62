// Reaching again, after a walk, the files it met: folder by folder from the walk's root, as the
// walk itself went, so that no path is too long to open and no link put in the way is followed.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "error/result.h"
#include "platform/dir_reader.h"
#include "platform/file_ops_fwd.h"
#include "platform/regular_file.h"

namespace commands {

// The files below one walked root. Holds the root's folder handle open for its life (none when
// the root cannot be read as a folder). Safe to use from many threads at once.
class BelowRoot {
 public:
  // `files` is borrowed and must outlive this.
  BelowRoot(const std::filesystem::path& root, platform::FileSystem& files);
  BelowRoot(const BelowRoot&) = delete;
  BelowRoot& operator=(const BelowRoot&) = delete;

  // The regular file at `path`, a path the walk gave: each folder below the root opened in the
  // one above without following a link (`open_folder_in`), the file in its folder
  // (`open_walked_in`: a link there is refused). The root itself, a path outside it, or any path
  // when the root has no handle, is opened by its whole path (`open_walked`). Errors: the
  // system's (ELOOP for a link in the way), FsErrc::not_regular_file.
  error::Result<platform::RegularFile, std::error_code> open(std::string_view path) const;

  // The metadata of `path` (a final link followed), reached the same way (`status_in`, else
  // `status`).
  error::Result<struct stat, std::error_code> status(std::string_view path) const;

 private:
  // The folder that holds a path below the root, and the path's name there.
  struct Parent {
    std::optional<platform::OpenFolder> opened;  // none: the root's own folder
    const platform::OpenFolder* root;            // borrowed from the BelowRoot
    std::string name;
    const platform::OpenFolder& folder() const { return opened ? *opened : *root; }
  };
  // Nothing when `path` is not below the root (or the root has no handle).
  std::optional<error::Result<Parent, std::error_code>> parent_of(std::string_view path) const;

  std::string root_;  // as walked, without a trailing separator except for "/"
  std::optional<platform::OpenFolder> folder_;
  platform::FileSystem& files_;
};

}  // namespace commands
