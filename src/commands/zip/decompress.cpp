/*
 * Unpacks an archive without a passphrase, checking the declared sizes against the limits and the
 * free space before the first folder is made, so an archive refused there leaves nothing behind.
 */
#include "commands/zip/decompress.h"

#include "services/make_folders.h"
#include "commands/zip/compress.h"

namespace commands {
namespace {

using error::AppError;

}  // namespace

error::AppResult<std::string> decompress(const std::string& path, const std::string& dest_dir,
                                         platform::FileSystem& files, const ExtractLimits& limits) {
  auto opened = open_archive(path, files, &AppError::Parse);
  if (!opened) return error::err(opened.error());
  zip_t* archive = opened.value().get();
  if (auto beyond = exceeds_limits(archive, limits)) return error::err(AppError::Parse(*beyond));
  if (auto beyond = exceeds_free_space(archive, dest_dir, files)) return error::err(AppError::Io(*beyond));
  if (auto ec = make_folders(dest_dir, files)) return error::err(AppError::from_error_code(ec));
  auto done = extract_all(archive, dest_dir, nullptr, files);
  if (!done) {
    const auto& failure = done.error();
    // Only a failure to write is blamed on the system; the other stages, opening or reading an
    // entry, are reported as a fault of the archive.
    if (failure.stage == ExtractFailure::Stage::Write) return error::err(AppError::Io(failure.text));
    return error::err(AppError::Parse(failure.text));
  }
  return dest_dir;
}

}  // namespace commands
