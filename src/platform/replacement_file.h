// A whole new version of a file, written under a hidden temporary name beside it and put in
// place by rename once complete: a crash leaves either what was at the name or nothing new
// there, and a link at the name is replaced, never written through. The temporary is named
// `.{name}.sorvanta-XXXXXX` and held under an exclusive lock (flock) while it is written, so a
// leftover of a writer that was killed is told from one being written. It is made unnamed
// (O_TMPFILE) and locked before it gets its name, so that no writer in any process ever finds
// it unlocked; where the file system has no unnamed files it is locked just after it is made,
// and made again under another name when another writer's clean-up took it in between.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

// How the temporary is made: unnamed, then named, where the file system allows; else named
// at once.
enum class NewTemporary { UnnamedFirst, NamedOnly };

class ReplacementFile {
 public:
  // Checks `path` without creating anything there: nothing or a link (to be replaced) is fine;
  // a regular file must be writable by this process (EACCES otherwise); a folder is EISDIR,
  // a FIFO, device or socket FsErrc::not_regular_file (never opened). Then removes the
  // leftover temporaries of earlier writes to `path` (`remove_leftovers`) and creates the
  // temporary, empty, with the permission bits of the file it replaces (else 0666 before the
  // umask). The system's errors otherwise. Safe from any thread and any process. `how` is for
  // tests of the fallback.
  static error::Result<ReplacementFile, std::error_code> create(const std::filesystem::path& path,
                                                                NewTemporary how = NewTemporary::UnnamedFirst);
  // Removes the temporary unless it was put in place.
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&&) noexcept = default;
  ReplacementFile& operator=(ReplacementFile&&) = delete;

  // The temporary, open for reading and writing.
  int fd() const { return fd_.get(); }
  // The path it replaces, and the temporary's own.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& temporary_path() const { return temporary_path_; }
  // The status of the temporary, and of the regular file at the path when it was checked.
  const struct stat& temporary_status() const { return temporary_; }
  const std::optional<struct stat>& replaced_status() const { return replaced_; }

  // Removes the temporary now (the destructor does it otherwise); nothing once put in place.
  void discard();

  // Flushes the temporary to the disk and renames it over the path (the folder flushed too).
  // On failure the temporary is removed by the destructor and the path is left as it was;
  // FsErrc::temporary_removed when another program removed the temporary.
  std::error_code commit();

 private:
  ReplacementFile(std::filesystem::path path, std::filesystem::path temporary, UniqueFd fd,
                  std::optional<struct stat> replaced);

  std::filesystem::path path_;
  std::filesystem::path temporary_path_;
  UniqueFd fd_;
  struct stat temporary_ {};
  std::optional<struct stat> replaced_;
  bool done_ = false;
};

// Whether `name` has the form of a `ReplacementFile` temporary, of any file.
bool is_replacement_temporary(const std::string& name);

// Removes the leftover temporaries of writes to `path` (their writer was killed): the regular
// files beside it named `.{name}.sorvanta-XXXXXX` that this user owns and no writer holds.
// Links, other users' files and temporaries of other names stay. Errors are ignored.
void remove_leftovers(const std::filesystem::path& path);

}  // namespace platform
