/*
 * Writes a file whole by filling a temporary in the same folder and renaming it over the name.
 * `create` opens the folder, checks what is at the name, clears leftovers and makes a locked
 * temporary, unnamed first where it can; `create_in` does this without the check. Writes then go
 * to the held descriptor, and `commit` flushes and renames. The flock on that descriptor is the
 * shared signal: clean-up spares a temporary it cannot lock, so the descriptor must stay open
 * until the rename. `done_` records that the temporary was put in place or discarded.
 */
#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/errno_code.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".sorvanta-";
constexpr std::size_t kUniqueSize = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Bounds the search for a free name, so a folder where each try collides ends in EEXIST instead of
// an endless loop.
constexpr int kAttempts = 100;

// Both numbers are needed, since an inode number is unique only within one device.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A bare name such as `notes.txt` has an empty parent, which open() would refuse with ENOENT, so
// it becomes ".".
fs::path folder_of(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The regular file `name` in `dir`, if any; a link or nothing is fine, anything else is refused.
error::Result<std::optional<struct stat>, std::error_code> check_target(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::optional<struct stat>{};
    return error::err(errno_code(errno));
  }
  // A link gives the same empty answer as a free name, so `create` copies no permission bits from
  // it; the rename replaces the link itself.
  if (S_ISLNK(st.st_mode)) return std::optional<struct stat>{};
  if (S_ISDIR(st.st_mode)) return error::err(errno_code(EISDIR));
  if (!S_ISREG(st.st_mode)) return error::err(make_error_code(FsErrc::not_regular_file));
  // A rename needs rights on the folder, not on the file it replaces, so without this check a
  // read-only file would be replaced silently.
  if (::faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return error::err(errno_code(errno));
  return std::optional<struct stat>{st};
}

// Whether `name` is one component of a path.
bool is_one_name(const std::string& name) {
  // A slash or ".." would lead out of the open folder, and a NUL would cut the name short once it
  // is passed as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Maps each random byte to one of 62 letters by remainder: 200 gives 200 - 186 = 14, the letter O.
// The result need not be unique, because the callers create names exclusively and try again on
// EEXIST. Bytes that getrandom does not deliver stay zero and become A.
std::string unique_part() {
  unsigned char bytes[kUniqueSize] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string out;
  for (const unsigned char b : bytes) out.push_back(kLetters[b % kLetters.size()]);
  return out;
}

// `.{name}.sorvanta-`, the name cut so that the whole stays within NAME_MAX.
std::string temporary_prefix(std::string name) {
  // With a NAME_MAX of 255 this is 255 - 1 - 10 - 6 = 238 bytes: the leading dot, the marker and
  // the unique part take the other 17. Longer names that agree in their first 238 bytes share a
  // prefix, and so a clean-up.
  const std::size_t room = NAME_MAX - 1 - kMarker.size() - kUniqueSize;
  if (name.size() > room) name.resize(room);
  return "." + name + std::string(kMarker);
}

// Whether `name` is `prefix` followed by a unique part.
bool is_temporary_of(std::string_view name, std::string_view prefix) {
  // The exact length keeps out longer names that merely begin with the prefix.
  return name.size() == prefix.size() + kUniqueSize && name.starts_with(prefix) &&
         name.find_first_not_of(kLetters, prefix.size()) == std::string_view::npos;
}

// Removes the leftover `name` of `dir` when it is a regular file of this user that no writer
// holds.
void remove_if_left_over(int dir, const char* name) {
  // Looks at the entry before opening it, so that a FIFO or device found here is not opened at
  // all.
  struct stat seen {};
  if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) return;
  if (seen.st_uid != ::geteuid()) return;
  // The entry may have changed since the look above: O_NOFOLLOW refuses a link, and O_NONBLOCK
  // keeps the open from waiting on a FIFO. The comparison below then proves that the file opened
  // is the one that was checked.
  const UniqueFd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat held {};
  if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !same_file(seen, held)) return;
  // A live writer holds this lock for as long as its descriptor is open, and the kernel drops it
  // when the writer dies, so getting it means that nobody is writing.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // being written
  // Between the open and the lock the writer may have committed and gone, and the name may by now
  // belong to another file. The name is looked up again under the lock, so that only the locked
  // file is unlinked.
  struct stat named {};
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(held, named)) return;
  ::unlinkat(dir, name, 0);
}

// Removes the leftovers named `{prefix}XXXXXX` from the open folder `dir`.
void remove_leftovers_in(int dir, std::string_view prefix) {
  // Opens the folder anew to get a descriptor with read access and its own reading position. A
  // `dir` opened with O_PATH cannot be listed itself; where the folder may not be read this open
  // fails and the clean-up is skipped.
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* stream = ::fdopendir(listed);
  // On success the stream owns the descriptor and closedir closes it; on failure it is still ours
  // to close.
  if (stream == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(stream)) {
    if (is_temporary_of(entry->d_name, prefix)) remove_if_left_over(dir, entry->d_name);
  }
  ::closedir(stream);
}

// A temporary that has its name and its lock. The lock lives in `fd`: closing it makes the file
// look like a leftover to the next clean-up.
struct Temporary {
  std::string name;
  UniqueFd fd;
};
using Made = error::Result<Temporary, std::error_code>;

// Tells whether `name` still leads to the file open at `fd`; a failed lookup counts as no.
bool names_file(int dir, const std::string& name, int fd) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
         same_file(named, held);
}

// Gives the unnamed file open at `fd` a free name `{prefix}XXXXXX` in `dir`. ENOENT when
// /proc cannot name it.
Made name_unnamed(int dir, UniqueFd fd, const std::string& prefix) {
  // Linking through the /proc entry needs AT_SYMLINK_FOLLOW below, otherwise the link would be
  // made to the /proc symlink itself.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = prefix + unique_part();
    if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return Temporary{std::move(name), std::move(fd)};
    }
    // Only a taken name is worth another try. On other errors `fd` closes on return, and the file,
    // having no name, vanishes with it.
    if (errno != EEXIST) return error::err(errno_code(errno));
  }
  return error::err(errno_code(EEXIST));
}

// An unnamed file, locked before it gets its name; nothing where the file system (or a missing
// /proc) offers no unnamed files.
std::optional<Made> create_unnamed(int dir, const std::string& prefix) {
  // O_EXCL is left out on purpose: with O_TMPFILE it would forbid giving the file a name later.
  UniqueFd fd(::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  // These errors mean that unnamed files are not supported here, so nullopt sends the caller to
  // `create_named`. A `Made` holding an error is final and is not retried that way.
  if (!fd.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return std::nullopt;
  if (!fd.valid()) return Made(error::err(errno_code(errno)));
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Made(error::err(errno_code(errno)));
  Made named = name_unnamed(dir, std::move(fd), prefix);
  if (!named && named.error() == std::errc::no_such_file_or_directory) return std::nullopt;
  return named;
}

// A named file, locked once created. A clean-up of another writer may take it between the two
// (it holds or has removed it by the time of the lock): then another name is tried.
Made create_named(int dir, const std::string& prefix) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = prefix + unique_part();
    UniqueFd fd(::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid() && errno == EEXIST) continue;
    if (!fd.valid()) return error::err(errno_code(errno));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      // A clean-up got the lock first and is about to unlink this file, so it is given up to it.
      if (errno == EWOULDBLOCK) continue;
      return error::err(errno_code(errno));
    }
    // The lock may also come after a clean-up has already unlinked the file. Writing would then go
    // to a file without a name and the commit would find nothing to rename, so the loop takes a
    // new name.
    if (names_file(dir, name, fd.get())) return Temporary{std::move(name), std::move(fd)};
  }
  return error::err(errno_code(EEXIST));
}

Made create_temporary(int dir, const std::string& prefix, NewTemporary how) {
  if (how == NewTemporary::UnnamedFirst) {
    if (auto made = create_unnamed(dir, prefix)) return std::move(*made);
  }
  return create_named(dir, prefix);
}

// Renames `from` to `to` in `dir` unless something is at `to`: renameat2(RENAME_NOREPLACE), or
// where the file system lacks it a hard link and an unlink, or (without hard links) an
// exclusive placeholder replaced by rename.
int rename_new_at(int dir, const char* from, const char* to) {
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  // Only errors that can mean the flag is unsupported lead to the fallbacks; others, EEXIST among
  // them, are the answer.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  if (::linkat(dir, from, dir, to, 0) == 0) {
    // With both names in place, dropping the old one completes the move. If that fails the new
    // name is taken back, so the caller sees either a full rename or none.
    if (::unlinkat(dir, from, 0) == 0) return 0;
    const int failure = errno;
    ::unlinkat(dir, to, 0);
    errno = failure;
    return -1;
  }
  // These errors say that a hard link cannot be made here. EEXIST is not among them, so an
  // occupied name ends the attempt.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return -1;
  // O_EXCL claims the name only if it is free; the plain rename then replaces our own empty file.
  const int placeholder = ::openat(dir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (placeholder < 0) return -1;
  ::close(placeholder);
  if (::renameat(dir, from, dir, to) == 0) return 0;
  // Kept aside because the unlink may overwrite errno, which the caller reads.
  const int failure = errno;
  ::unlinkat(dir, to, 0);
  errno = failure;
  return -1;
}

}  // namespace

bool is_replacement_temporary(const std::string& name) {
  // The shortest match is a dot, one byte of name, the marker and six letters: 18 bytes, as in
  // `.a.sorvanta-Ab12Cd`, where the marker starts at 18 - 6 - 10 = 2.
  if (name.size() < 2 + kMarker.size() + kUniqueSize || name.front() != '.') return false;
  const std::size_t marker = name.size() - kUniqueSize - kMarker.size();
  if (name.compare(marker, kMarker.size(), kMarker) != 0) return false;
  return name.find_first_not_of(kLetters, marker + kMarker.size()) == std::string::npos;
}

void remove_leftovers(const fs::path& path) {
  const UniqueFd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) remove_leftovers_in(dir.get(), temporary_prefix(path.filename().string()));
}

// Members are initialised in the order the class declares them: `name_` is taken from the
// parameter before `path` is moved away, and `temporary_path_` reads the member `path_` after
// that. The status stored in `temporary_` is what `discard` later recognises the file by.
ReplacementFile::ReplacementFile(UniqueFd folder, fs::path path, std::string temporary_name, UniqueFd fd,
                                 std::optional<struct stat> replaced)
    : SeamFile(std::move(fd)),
      folder_(std::move(folder)),
      name_(path.filename().string()),
      temporary_name_(std::move(temporary_name)),
      path_(std::move(path)),
      temporary_path_(folder_of(path_) / temporary_name_),
      replaced_(replaced) {
  ::fstat(fd_.get(), &temporary_);
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() {
  // A defaulted move copies `done_` as it is, so the descriptor test is what has to stop a
  // moved-from object from removing the file its successor owns.
  if (done_ || !fd_.valid()) return;
  done_ = true;
  // Only the file this writer made goes, never one put at its name since.
  struct stat named {};
  if (::fstatat(folder_.get(), temporary_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      same_file(named, temporary_)) {
    ::unlinkat(folder_.get(), temporary_name_.c_str(), 0);
  }
}

error::Result<ReplacementFile, std::error_code> ReplacementFile::create(const fs::path& path, NewTemporary how) {
  // A NUL would cut the path short at the system calls, and another file would be written.
  if (path.native().find('\0') != std::string::npos || path.empty()) return error::err(errno_code(ENOENT));
  UniqueFd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder this user may write but not list: written all the same, its leftovers unseen.
  if (!dir.valid() && errno == EACCES)
    dir = UniqueFd(::open(folder_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return error::err(errno_code(errno));
  const std::string name = path.filename().string();
  // A path ending in a slash has no file name; checking "." instead yields EISDIR.
  auto replaced = check_target(dir.get(), name.empty() ? "." : name);
  if (!replaced) return error::err(replaced.error());
  const std::string prefix = temporary_prefix(name);
  remove_leftovers_in(dir.get(), prefix);
  auto made = create_temporary(dir.get(), prefix, how);
  if (!made) return error::err(made.error());
  // The object takes over the temporary before the mode is set, so that a failing fchmod removes
  // it through the destructor.
  ReplacementFile file(std::move(dir), path, std::move(made.value().name), std::move(made.value().fd),
                       replaced.value());
  // The umask has already narrowed the mode at creation, and fchmod ignores it, so the old bits
  // are restored exactly. The mask drops the file type: 0100644 becomes 0644.
  if (replaced.value() && ::fchmod(file.fd_.get(), replaced.value()->st_mode & 07777) != 0) {
    return error::err(errno_code(errno));
  }
  return file;
}

error::Result<ReplacementFile, std::error_code> ReplacementFile::create_in(const OpenFolder& folder,
                                                                           const std::string& name) {
  if (!is_one_name(name)) return error::err(errno_code(EINVAL));
  // A duplicate of its own lets the new object outlive `folder`.
  UniqueFd dir(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!dir.valid()) return error::err(errno_code(errno));
  const std::string prefix = temporary_prefix(name);
  remove_leftovers_in(dir.get(), prefix);
  auto made = create_temporary(dir.get(), prefix, NewTemporary::UnnamedFirst);
  if (!made) return error::err(made.error());
  return ReplacementFile(std::move(dir), folder.path / name, std::move(made.value().name), std::move(made.value().fd),
                         std::nullopt);
}

std::error_code ReplacementFile::write(std::string_view bytes) {
  if (auto ec = step(FileStep::Write)) return ec;
  return write_all(fd_.get(), bytes);
}

std::error_code ReplacementFile::write_at(std::string_view bytes, std::uint64_t offset) {
  if (auto ec = step(FileStep::Write)) return ec;
  // pwrite may take only part: if 4 of 10 bytes at offset 100 are written, the next round writes 6
  // at 104. A result of zero becomes EIO, since repeating it might never end.
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return errno_code(n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

// ftruncate does not move the file offset. After 10 bytes written and a cut to 4, the next `write`
// still starts at 10 and bytes 4 to 9 read as zeros.
std::error_code ReplacementFile::truncate(std::uint64_t size) {
  if (auto ec = step(FileStep::Write)) return ec;
  return ::ftruncate(fd_.get(), static_cast<off_t>(size)) == 0 ? std::error_code{} : errno_code(errno);
}

std::error_code ReplacementFile::set_mode(mode_t mode) {
  return ::fchmod(fd_.get(), mode) == 0 ? std::error_code{} : errno_code(errno);
}

std::error_code ReplacementFile::sync() {
  if (auto ec = step(FileStep::Sync)) return ec;
  return ::fsync(fd_.get()) == 0 ? std::error_code{} : errno_code(errno);
}

std::error_code ReplacementFile::commit(Commit how) {
  // Holds after a commit and after `discard` alike. A failed commit leaves `done_` false, so it
  // may be tried again, for instance with `Replace` after EEXIST.
  if (done_) return errno_code(EINVAL);
  // The contents must reach the disk before the name does, or a crash could leave the name on an
  // incomplete file.
  if (auto ec = sync()) return ec;
  const int dir = folder_.get();
  const int renamed = how == Commit::Replace ? ::renameat(dir, temporary_name_.c_str(), dir, name_.c_str())
                                             : rename_new_at(dir, temporary_name_.c_str(), name_.c_str());
  if (renamed != 0) {
    const int failure = errno;
    struct stat named {};
    // ENOENT alone does not say what is missing, so the temporary's name is looked up; `failure`
    // was saved first because this call changes errno.
    const bool removed = ::fstatat(dir, temporary_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    return failure == ENOENT && removed ? make_error_code(FsErrc::temporary_removed) : errno_code(failure);
  }
  done_ = true;
  ::fsync(dir);
  return {};
}

}  // namespace platform
