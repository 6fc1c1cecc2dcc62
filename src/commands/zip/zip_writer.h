// Writing a new archive with the entry settings every archive of the program shares: Deflate
// at zlib's default level (6), one modification time (the UTC time when the archive was opened, in
// the MS-DOS fields) for every entry, and AES-256 for file entries when a passphrase is given.
// File contents are read, deflated and encrypted on the data-parallel pool a bounded window ahead
// of the writer (`DeflateAhead`), from entries as they are added until the archive is finished;
// libzip copies them as they come.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "commands/zip/deflate_ahead.h"
#include "commands/zip/file_id.h"
#include "commands/zip/zip_handle.h"
#include "error/app_error.h"
#include "platform/file_ops.h"
#include "platform/replacement_file.h"

namespace commands {

class ZipWriter {
 public:
  // Opens a writer on a new hidden file beside `dest` (see platform::ReplacementFile); the
  // archive is renamed over `dest` only once finished, so a link at `dest` is replaced, never
  // written through, and a failed or killed write leaves `dest` as it was. `dest` is checked
  // without creating it: an existing one must be a regular file this process may write or a
  // link; a FIFO or device is refused without being opened. "IO error: {}" with the system's
  // text. Every step of the output file goes through `files`, which must outlive the writer.
  static error::AppResult<ZipWriter> create(const std::filesystem::path& dest, platform::FileSystem& files,
                                            std::string passphrase = {});
  // A writer dropped unfinished (or whose finish failed) removes its hidden file, nothing else.
  ~ZipWriter();
  ZipWriter(ZipWriter&&) noexcept = default;
  ZipWriter& operator=(ZipWriter&&) = delete;

  // A folder entry "{name}/". "IO error: {}" with the writer's text when refused.
  error::AppResult<error::Unit> add_folder(const std::string& name);
  // A file entry holding the file at `source` (links followed), read with `open_content` once
  // more, ahead or when the archive is finished, up to the size it has now (an empty file: to
  // its end). It must open now ("IO error: {}" with the system's text); a
  // refused entry gives the writer's. `files` must outlive the writer.
  error::AppResult<error::Unit> add_file(const std::filesystem::path& source, const std::string& name,
                                         platform::FileSystem& files);
  // `add_file` in two steps: `probe` opens `source` as it does (its errors; safe on any thread, so
  // that many files are opened side by side) and gives its metadata, `add_probed` adds it.
  static error::AppResult<struct stat> probe(const std::filesystem::path& source, platform::FileSystem& files);
  error::AppResult<error::Unit> add_probed(const std::filesystem::path& source, const std::string& name,
                                           const struct stat& st, platform::FileSystem& files);
  // Writes every entry and the central directory (without entries, the 22 bytes of an empty
  // archive) and renames the archive over `dest`. "IO error: {}" with the text of the file that
  // could not be read, else the writer's or the system's.
  error::AppResult<error::Unit> finish();

  // The archive being written and the regular file it replaces, for walks that leave them out.
  const std::vector<FileId>& own_files() const { return own_files_; }

 private:
  ZipWriter(std::unique_ptr<platform::ReplacementFile> output, ZipPtr archive, std::string passphrase,
            platform::FileSystem& files);
  enum class Encrypt { No, ByLibzip, Already };
  error::AppResult<error::Unit> settle(zip_int64_t index, Encrypt encrypt);
  error::AppResult<error::Unit> finish_empty();
  error::AppResult<error::Unit> put_in_place();

  // Outlives the archive, which writes to it; held apart so that it stays where the archive
  // found it when the writer moves.
  std::unique_ptr<platform::ReplacementFile> output_;
  platform::FileSystem* files_;  // borrowed: must outlive the writer
  ZipPtr archive_;
  std::string passphrase_;
  std::time_t mtime_ = 0;
  std::vector<FileId> own_files_;
  std::shared_ptr<DeflateAhead> ahead_;
  std::shared_ptr<std::error_code> source_failure_ = std::make_shared<std::error_code>();
};

// Overwrites a secret's bytes before its memory is given back.
void wipe(std::string& secret);

}  // namespace commands
