// Reading one folder's entries with each entry's own metadata (links not followed).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

struct DirEntry {
  std::string name;       // raw bytes of the name; never "." or ".."
  struct stat status {};  // lstat of the entry
};

// An open folder. Not copyable; one thread at a time.
class DirReader {
 public:
  // Opens `path` (raw bytes) for reading; the error is the system's reason.
  static error::Result<DirReader, std::error_code> open(const std::string& path);
  ~DirReader();
  DirReader(DirReader&& other) noexcept;
  DirReader& operator=(DirReader&&) = delete;
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;

  // The next entry in the system's order with its own metadata; nothing at the end. An
  // error is a failure to read the folder (`entry` empty) or one entry's metadata.
  struct Failure {
    std::error_code code;
    std::optional<std::string> entry;  // the entry whose metadata failed
  };
  error::Result<std::optional<DirEntry>, Failure> next();

  // The names of the next `count` entries in the system's order, without their metadata; fewer
  // only at the end. A failure to read the folder after some names comes with the next call.
  error::Result<std::vector<std::string>, std::error_code> next_names(std::size_t count);

  // The metadata of the entry `name` (links not followed); safe from several threads at once,
  // and beside `next_names`.
  error::Result<struct stat, std::error_code> status_of(const std::string& name) const;

 private:
  explicit DirReader(DIR* dir) : dir_(dir) {}
  DIR* dir_ = nullptr;
  std::error_code pending_;  // a read failure not yet reported
};

// One entry of a folder read whole: its name and the type the directory read gives
// (`unknown` where the file system gives none; links not followed).
struct FolderEntry {
  std::string name;  // raw bytes; never "." or ".."
  std::filesystem::file_type type = std::filesystem::file_type::unknown;
};

// A folder read whole in the system's order, kept open for stats relative to it until
// `close`. Not copyable; one thread at a time.
struct OpenFolder {
  std::filesystem::path path;
  std::vector<FolderEntry> entries;
  UniqueFd fd;  // closed: stats and opens in it fail with EBADF

  void close() { fd.reset(); }
};

// Which folder an open folder is.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderId&) const = default;
};
// The device and inode of `folder` (fstat); nothing when it is closed or the call fails.
std::optional<FolderId> folder_id(const OpenFolder& folder);

// Opens `path` (links followed) and reads all its entries; the error is the system's reason
// for the open or the read.
error::Result<OpenFolder, std::error_code> read_open_folder(const std::filesystem::path& path);

// Opens the folder `name` (one component, ".." allowed) in the open `parent` without following
// a link there (openat with O_NOFOLLOW: a link is ELOOP, anything else but a folder ENOTDIR);
// nothing is read. Its path is `parent.path / name`.
error::Result<OpenFolder, std::error_code> open_folder_in(const OpenFolder& parent, const std::string& name);
// The same, with all its entries read.
error::Result<OpenFolder, std::error_code> read_open_folder_in(const OpenFolder& parent, const std::string& name);

// The metadata of `name` in `folder` (fstatat), following a final symbolic link when
// `follow_links`.
error::Result<struct stat, std::error_code> status_in(const OpenFolder& folder, const std::string& name,
                                                      bool follow_links);

}  // namespace platform
