/*
 * Lists folders in two ways. DirReader goes through one open stream with readdir, giving entries
 * either with their metadata (next) or as bare names in batches (next_names), for which status_of
 * can ask later. The free functions fill an OpenFolder instead: it is opened by path or relative
 * to a parent, read_entries drains it with getdents64, and its descriptor stays in the result, so
 * that status_in and further opens work relative to the folder that was read. Both ways leave out
 * "." and "..".
 */
#include "platform/dir_reader.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/errno_code.h"

namespace platform {

error::Result<DirReader, std::error_code> DirReader::open(const std::string& path) {
  // The C call would stop at the NUL and open a shorter path than the one asked for, so the path
  // counts as missing.
  if (path.find('\0') != std::string::npos) return error::err(std::error_code(ENOENT, std::generic_category()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return error::err(std::error_code(errno, std::generic_category()));
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // close may overwrite errno, so the reason is saved first. fdopendir takes the descriptor over
    // only when it succeeds, so here it must still be closed.
    const int e = errno;
    ::close(fd);
    return error::err(std::error_code(e, std::generic_category()));
  }
  return DirReader(dir);
}

DirReader::~DirReader() {
  if (dir_ != nullptr) ::closedir(dir_);
}

// The reader moved from keeps a null stream, so its destructor closes nothing and the stream is
// closed once.
DirReader::DirReader(DirReader&& other) noexcept
    : dir_(std::exchange(other.dir_, nullptr)), pending_(std::exchange(other.pending_, {})) {}

error::Result<std::optional<DirEntry>, DirReader::Failure> DirReader::next() {
  for (;;) {
    // readdir returns null at the end as well as on failure; only errno, cleared beforehand, tells
    // the two apart.
    errno = 0;
    const dirent* d = ::readdir(dir_);
    if (d == nullptr) {
      if (errno != 0) return error::err(Failure{std::error_code(errno, std::generic_category()), std::nullopt});
      return std::optional<DirEntry>();
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    std::string name = d->d_name;
    auto status = status_of(name);
    // The stream is already past this entry, so a caller can go on with the next one after this
    // failure.
    if (!status) return error::err(Failure{status.error(), std::move(name)});
    return std::optional<DirEntry>(DirEntry{std::move(name), status.value()});
  }
}

error::Result<std::vector<std::string>, std::error_code> DirReader::next_names(std::size_t count) {
  // The exchange also clears the stored failure, so it is reported once.
  if (pending_) return error::err(std::exchange(pending_, {}));
  std::vector<std::string> names;
  names.reserve(count);
  while (names.size() < count) {
    errno = 0;
    const dirent* d = ::readdir(dir_);
    if (d == nullptr) {
      if (errno == 0) break;
      // An error result has no room for names, so names already gathered go out first. If reading
      // fails after 40 of 100 names, this call returns the 40 and the next call the error.
      if (names.empty()) return error::err(errno_code());
      pending_ = errno_code();
      break;
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    names.emplace_back(d->d_name);
  }
  return names;
}

// Asks relative to the stream's descriptor and leaves its read position alone, so a listing under
// way is not disturbed.
error::Result<struct stat, std::error_code> DirReader::status_of(const std::string& name) const {
  struct stat st {};
  if (::fstatat(::dirfd(dir_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return error::err(errno_code());
  return st;
}

namespace {

std::filesystem::file_type type_of(unsigned char d_type) {
  using T = std::filesystem::file_type;
  switch (d_type) {
    case DT_REG: return T::regular;
    case DT_DIR: return T::directory;
    case DT_LNK: return T::symlink;
    case DT_BLK: return T::block;
    case DT_CHR: return T::character;
    case DT_FIFO: return T::fifo;
    case DT_SOCK: return T::socket;
    // DT_UNKNOWN ends here too; the type then has to come from the entry's metadata.
    default: return T::unknown;
  }
}

// The kernel's record of getdents64.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Reads the entries of the open `folder`.
error::Result<OpenFolder, std::error_code> read_entries(OpenFolder&& folder) {
  alignas(LinuxDirent64) char buffer[32 * 1024];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, folder.fd.get(), buffer, sizeof buffer);
    // A failure part way drops the entries read so far: the caller gets the whole folder or an
    // error.
    if (n < 0) return error::err(errno_code());
    if (n == 0) return std::move(folder);
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      // Records differ in length, and each tells where the next begins: with two of 24 and 32
      // bytes, n is 56 and `at` goes 0, 24, 56.
      at += d->d_reclen;
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      folder.entries.push_back({d->d_name, type_of(d->d_type)});
    }
  }
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

std::optional<FolderId> folder_id(const OpenFolder& folder) {
  struct stat st {};
  if (!folder.fd.valid() || ::fstat(folder.fd.get(), &st) != 0) return std::nullopt;
  return FolderId{st.st_dev, st.st_ino};
}

error::Result<OpenFolder, std::error_code> read_open_folder(const std::filesystem::path& path) {
  const std::string& raw = path.native();
  if (raw.find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  OpenFolder folder;
  folder.path = path;
  folder.fd = UniqueFd(::open(raw.c_str(), kFolderFlags));
  if (!folder.fd.valid()) return error::err(errno_code());
  return read_entries(std::move(folder));
}

error::Result<OpenFolder, std::error_code> open_folder_in(const OpenFolder& parent, const std::string& name) {
  // The length 2 keeps the NUL in the set of characters; a view made from the bare literal would
  // end after the slash.
  if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return error::err(errno_code(ENOENT));
  }
  if (!parent.fd.valid()) return error::err(errno_code(EBADF));
  OpenFolder folder;
  folder.path = parent.path / name;
  folder.fd = UniqueFd(::openat(parent.fd.get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
  if (!folder.fd.valid()) return error::err(errno_code());
  return folder;
}

error::Result<OpenFolder, std::error_code> read_open_folder_in(const OpenFolder& parent, const std::string& name) {
  auto folder = open_folder_in(parent, name);
  if (!folder) return error::err(folder.error());
  return read_entries(std::move(folder).value());
}

error::Result<struct stat, std::error_code> status_in(const OpenFolder& folder, const std::string& name,
                                                      bool follow_links) {
  if (!folder.fd.valid()) return error::err(errno_code(EBADF));
  struct stat st {};
  const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::fstatat(folder.fd.get(), name.c_str(), &st, flags) != 0) return error::err(errno_code());
  return st;
}

}  // namespace platform
