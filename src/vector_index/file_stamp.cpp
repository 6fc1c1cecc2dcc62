/*
 * Reads a file's time and size for change detection, and supplies the clock and the file type
 * stored beside them.
 */
#include "vector_index/file_stamp.h"

#include <chrono>

#include "common/text.h"
#include "platform/file_ops.h"

namespace vector_index {

std::optional<FileStamp> stamp_of(const std::filesystem::path& path, platform::FileSystem& files) {
  auto st = files.status(path, true);
  if (!st) return std::nullopt;
  FileStamp stamp;
  // Times before 1970 are negative and would wrap to huge values in the unsigned field, so they
  // become 0.
  stamp.modified_at = st->st_mtim.tv_sec > 0 ? static_cast<std::uint64_t>(st->st_mtim.tv_sec) : 0;
  stamp.size = st->st_size > 0 ? static_cast<std::uint64_t>(st->st_size) : 0;
  return stamp;
}

error::AppResult<std::int64_t> unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return error::err(error::AppError::Other("system clock is set before the UNIX epoch"));
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

std::string file_type_of(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  const auto dot = name.rfind('.');
  // "a.tar.gz" gives "gz"; ".bashrc" and "notes." both give "".
  if (dot == std::string::npos || dot == 0) return "";
  return common::lossy_utf8(name.substr(dot + 1));
}

}  // namespace vector_index
