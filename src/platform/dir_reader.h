// Reading one folder's entries with each entry's own metadata (links not followed).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>

#include "error/result.h"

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

 private:
  explicit DirReader(DIR* dir) : dir_(dir) {}
  DIR* dir_ = nullptr;
};

}  // namespace platform
