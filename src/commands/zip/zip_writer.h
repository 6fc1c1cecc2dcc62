// Writing a new archive with the entry settings every archive of the program shares: Deflate
// at the default level, one modification time (the UTC time when the archive was opened, in
// the MS-DOS fields) for every entry, and AES-256 for file entries when a passphrase is given.
// File contents are read from their paths while the archive is finished, one at a time.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "commands/zip/zip_handle.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

class ZipWriter {
 public:
  // Creates `dest` when missing (0666 before the umask; "IO error: {}" with the system's text)
  // and opens a writer on it; the archive replaces the file only once it is finished.
  static error::AppResult<ZipWriter> create(const std::filesystem::path& dest, std::string passphrase = {});
  ~ZipWriter();
  ZipWriter(ZipWriter&&) noexcept = default;
  ZipWriter& operator=(ZipWriter&&) = delete;

  // A folder entry "{name}/". "IO error: {}" with the writer's text when refused.
  error::AppResult<error::Unit> add_folder(const std::string& name);
  // A file entry holding the file at `source` (links followed). The file must open for
  // reading now ("IO error: {}" with the system's text); a refused entry gives the writer's.
  error::AppResult<error::Unit> add_file(const std::filesystem::path& source, const std::string& name,
                                         platform::FileSystem& files);
  // Writes every entry and the central directory. "IO error: {}" with the writer's text.
  error::AppResult<error::Unit> finish();

 private:
  ZipWriter(ZipPtr archive, std::string passphrase);
  error::AppResult<error::Unit> settle(zip_int64_t index, bool encrypt);

  ZipPtr archive_;
  std::string passphrase_;
  std::time_t mtime_ = 0;
};

// Overwrites a secret's bytes before its memory is given back.
void wipe(std::string& secret);

}  // namespace commands
