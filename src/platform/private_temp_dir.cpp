/*
 * Makes a uniquely named folder and removes its tree when the owning object is destroyed.
 */
#include "platform/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <string>

#include "platform/file_ops.h"

namespace platform {

error::Result<PrivateTempDir, std::error_code> PrivateTempDir::make(std::string_view prefix, FileSystem& files) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's, so `pattern` must be writable and holds the real
  // path only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) return error::err(std::error_code(errno, std::generic_category()));
  return PrivateTempDir(std::filesystem::path(pattern), files);
}

PrivateTempDir::~PrivateTempDir() {
  // A moved-from object has an empty path, so the folder is removed once, by its last owner.
  if (!path_.empty()) files_->remove_tree(path_);
}

}  // namespace platform
