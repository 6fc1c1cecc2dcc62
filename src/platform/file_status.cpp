/*
 * Asks the system for a path's metadata and returns errno as the error.
 */
#include "platform/file_status.h"

#include <cerrno>

namespace platform {

error::Result<struct stat, std::error_code> file_status(const std::string& path, bool follow_links) {
  // `c_str()` would end at the NUL, so "a\0b" would report on "a".
  if (path.find('\0') != std::string::npos) return error::err(std::error_code(ENOENT, std::generic_category()));
  struct stat st {};
  const int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) return error::err(std::error_code(errno, std::generic_category()));
  return st;
}

}  // namespace platform
