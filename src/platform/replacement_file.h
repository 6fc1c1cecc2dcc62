// The one way the program writes a file whole: a new version written under a hidden temporary
// name beside it and put in place by rename once complete, so a crash leaves either what was
// at the name or nothing new there, and a link at the name is replaced, never written through.
// The temporary is named `.{name}.sorvanta-XXXXXX` and held under an exclusive lock (flock)
// while it is written, so a leftover of a writer that was killed is told from one being
// written: the next write of the same name removes this user's leftovers that no writer holds
// (`remove_leftovers`), and nothing else ever does. It is made unnamed (O_TMPFILE) and locked
// before it gets its name, so that no writer in any process ever finds it unlocked; where the
// file system has no unnamed files it is locked just after it is made, and made again under
// another name when another writer's clean-up took it in between. Every step is taken relative
// to the open folder, so a link put on the way while the file is written leads nowhere else.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "error/result.h"
#include "platform/seam_file.h"
#include "platform/unique_fd.h"

namespace platform {

struct OpenFolder;

// How the temporary is made: unnamed, then named, where the file system allows; else named
// at once.
enum class NewTemporary { UnnamedFirst, NamedOnly };

// How a finished file takes its name.
enum class Commit {
  Replace,    // rename over whatever is at the name (a link itself, never what it leads to)
  NoReplace,  // rename unless something is at the name (even a dangling link): then EEXIST
};

// Its writes, flushes and reads ask the seam that handed it out (see SeamFile). One thread at
// a time.
class ReplacementFile : public SeamFile {
 public:
  // Checks `path` without creating anything there: nothing or a link (to be replaced) is fine;
  // a regular file must be writable by this process (EACCES otherwise); a folder is EISDIR,
  // a FIFO, device or socket FsErrc::not_regular_file (never opened). Then removes the
  // leftover temporaries of earlier writes to `path` and creates the temporary, empty, with
  // the permission bits of the file it replaces (else 0666 before the umask). The system's
  // errors otherwise. Safe from any thread and any process. `how` is for tests of the fallback.
  static error::Result<ReplacementFile, std::error_code> create(const std::filesystem::path& path,
                                                                NewTemporary how = NewTemporary::UnnamedFirst);
  // The same for the entry `name` (one component) of the open `folder`, for writes that must
  // stay inside it: nothing at `name` is checked (the commit decides), the temporary is 0666
  // before the umask. The folder is duplicated; `folder.path` names it in paths and errors.
  static error::Result<ReplacementFile, std::error_code> create_in(const OpenFolder& folder, const std::string& name);
  // Removes the temporary unless it was put in place.
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&&) noexcept = default;
  ReplacementFile& operator=(ReplacementFile&&) = delete;

  // The path it replaces, and the temporary's own.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& temporary_path() const { return temporary_path_; }
  // The status of the temporary, and of the regular file at the path when it was checked.
  const struct stat& temporary_status() const { return temporary_; }
  const std::optional<struct stat>& replaced_status() const { return replaced_; }

  // Writes all of `bytes` after what was written before (at the file offset).
  std::error_code write(std::string_view bytes);
  // Writes all of `bytes` at `offset`, the file offset left alone.
  std::error_code write_at(std::string_view bytes, std::uint64_t offset);
  // Cuts or extends the temporary to `size` bytes (a write).
  std::error_code truncate(std::uint64_t size);
  // Sets the permission bits (fchmod).
  std::error_code set_mode(mode_t mode);
  // Flushes what was written to the disk (fsync).
  std::error_code sync();

  // Removes the temporary now (the destructor does it otherwise); nothing once put in place.
  void discard();

  // Flushes the temporary to the disk and renames it to the name as `how` says (the folder
  // flushed too). On failure the temporary is removed by the destructor and the name is left
  // as it was; FsErrc::temporary_removed when another program removed the temporary.
  std::error_code commit(Commit how = Commit::Replace);

 private:
  ReplacementFile(UniqueFd folder, std::filesystem::path path, std::string temporary_name, UniqueFd fd,
                  std::optional<struct stat> replaced);

  UniqueFd folder_;
  std::string name_;
  std::string temporary_name_;
  std::filesystem::path path_;
  std::filesystem::path temporary_path_;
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
