/*
 * Lets a watching seam refuse a write or flush before the system call is made; `step` puts the
 * question, and a file that was never given to `watch` goes straight on.
 */
#include "platform/seam_file.h"

#include <unistd.h>

#include "platform/errno_code.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace platform {

void SeamFile::watch(FileSystem& seam, std::filesystem::path path) {
  seam_ = &seam;
  watched_path_ = std::move(path);
}

std::error_code SeamFile::step(FileStep step) const {
  return seam_ != nullptr ? seam_->file_step(step, watched_path_) : std::error_code{};
}

std::error_code WritableFile::write(std::string_view bytes) {
  // An error here returns before any byte is written.
  if (auto ec = step(FileStep::Write)) return ec;
  return write_all(fd_.get(), bytes);
}

std::error_code WritableFile::sync() {
  if (auto ec = step(FileStep::Sync)) return ec;
  return ::fsync(fd_.get()) == 0 ? std::error_code{} : errno_code();
}

}  // namespace platform
