/*
 * Opens the file through the seam or directly on the host, then passes the result, failed or not,
 * to one shared loop that maps errors to AppError.
 */
#include "platform/file_read.h"

#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

error::AppResult<std::string> read_head(error::Result<RegularFile, std::error_code> file, std::size_t max_bytes) {
  if (!file) {
    if (file.error() == FsErrc::not_regular_file) return error::err(error::AppError::Io("Not a regular file"));
    return error::err(error::AppError::from_error_code(file.error()));
  }
  // Allocated at the full cap up front, so memory follows `max_bytes`, not the file's size.
  std::string data(max_bytes, '\0');
  std::size_t filled = 0;
  while (filled < max_bytes) {
    std::size_t got = 0;
    if (auto ec = file->read(reinterpret_cast<unsigned char*>(data.data()) + filled, max_bytes - filled, got)) {
      return error::err(error::AppError::from_error_code(ec));
    }
    // Zero bytes means end of file; a short read only loops again: with a cap of 10, reads of 6,
    // 3, 0 give 9 bytes.
    if (got == 0) break;
    filled += got;
  }
  data.resize(filled);
  return data;
}

}  // namespace

error::AppResult<std::string> read_file_head(FileSystem& files, const std::string& path, std::size_t max_bytes) {
  return read_head(files.open_regular(path), max_bytes);
}

error::AppResult<std::string> read_host_file_head(const std::string& path, std::size_t max_bytes) {
  return read_head(open_regular_file(path), max_bytes);
}

}  // namespace platform
