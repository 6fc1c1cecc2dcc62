/*
 * Opens files so that a folder, FIFO or device is turned away, then reads or writes them through
 * the descriptor. There are two ways to open: `open_if_regular` checks the kind before the real
 * open, while the append and walk variants open without blocking and check afterwards. All of them
 * judge the open descriptor, not the path, so a file swapped in later cannot change the answer.
 * `RegularFile` puts its seam's `step` before each read and leaves the work to the free functions,
 * which handle interrupted and short transfers.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errno_code.h"
#include "platform/file_ops.h"

namespace platform {
namespace {

class FsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvanta-fs"; }
  std::string message(int value) const override {
    switch (static_cast<FsErrc>(value)) {
      case FsErrc::not_regular_file: return "not a regular file";
      case FsErrc::nul_in_path: return "the path contains a NUL byte";
      case FsErrc::name_not_utf8: return "a name on the path is not valid UTF-8 and cannot be told apart";
      case FsErrc::temporary_removed:
        return "the temporary file was removed by another program before it was put in place";
    }
    return "unknown file-system error";
  }
};

// The refusal for anything that is not a regular file, or nothing.
std::error_code refuse_kind(mode_t mode) {
  // The empty code tests as false, so callers can write `if (auto refused = ...)`.
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return errno_code(EISDIR);
  return make_error_code(FsErrc::not_regular_file);
}

// Opens the file `path` leads to with `flags` once an O_PATH descriptor, which opens nothing,
// showed it is a regular file; the same file is then opened through that descriptor.
error::Result<UniqueFd, std::error_code> open_if_regular(const std::filesystem::path& path, int flags,
                                                         Links links = Links::Follow) {
  // O_PATH with O_NOFOLLOW does not fail on a link but gives a descriptor for the link itself;
  // `refuse_kind` then turns it away as not a regular file.
  const int no_follow = links == Links::Refuse ? O_NOFOLLOW : 0;
  const UniqueFd where(::open(path.c_str(), O_PATH | O_CLOEXEC | no_follow));
  if (!where.valid()) return error::err(errno_code(errno));
  struct stat st {};
  if (::fstat(where.get(), &st) != 0) return error::err(errno_code(errno));
  if (auto refused = refuse_kind(st.st_mode)) return error::err(refused);
  // Opening `path` again could meet another file put there since the check. The /proc name leads
  // to the checked one, as long as `where` stays open.
  const std::string same = "/proc/self/fd/" + std::to_string(where.get());
  UniqueFd fd(::open(same.c_str(), flags));
  if (!fd.valid()) return error::err(errno_code(errno));
  return fd;
}

}  // namespace

const std::error_category& fs_category() {
  // Error categories are compared by address, so the whole program has to share this one object.
  static const FsCategory category;
  return category;
}

std::error_code make_error_code(FsErrc e) { return {static_cast<int>(e), fs_category()}; }

error::Result<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path, Links links) {
  // `c_str()` would end at the NUL byte and open a different file.
  if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  auto fd = open_if_regular(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, links);
  if (!fd) return error::err(fd.error());
  struct stat st {};
  if (::fstat(fd.value().get(), &st) != 0) return error::err(errno_code(errno));
  return RegularFile(std::move(fd.value()), static_cast<std::uint64_t>(st.st_size));
}

error::Result<UniqueFd, std::error_code> open_regular_for_append(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  // O_NONBLOCK: a FIFO without a reader fails (ENXIO) instead of waiting for one.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::open(path.c_str(), kFlags, 0666));
  if (!fd.valid()) {
    // ELOOP comes from O_NOFOLLOW meeting a link. A FIFO that does have a reader opens normally
    // and is caught by `refuse_kind` below.
    if (errno == ELOOP || errno == ENXIO) return error::err(make_error_code(FsErrc::not_regular_file));
    return error::err(errno_code(errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::err(errno_code(errno));
  if (auto refused = refuse_kind(st.st_mode)) return error::err(refused);
  // Non-blocking mode was needed for the open alone. The current flags are read first so that
  // O_APPEND survives the change.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return error::err(errno_code(errno));
  return fd;
}

std::optional<std::string> first_taken_name(const std::vector<std::filesystem::path>& paths, FileSystem& files) {
  for (const auto& path : paths) {
    const auto st = files.status(path, false);
    if (!st) {
      if (st.error() == std::errc::no_such_file_or_directory) continue;
      return path.string() + ": " + st.error().message();
    }
    // The status was read without following links, so a link fails this test even when it leads to
    // a regular file.
    if (!S_ISREG(st->st_mode)) return path.string() + " is a link or not a regular file";
  }
  return std::nullopt;
}

error::Result<RegularFile, std::error_code> open_walked_file(const std::filesystem::path& path) {
  // AT_FDCWD resolves a relative path against the current folder; an absolute path ignores it.
  return open_walked_file_in(AT_FDCWD, path.native());
}

error::Result<RegularFile, std::error_code> open_walked_file_in(int dir, const std::string& name) {
  if (name.find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  // Opens first and checks the kind on the result, which saves the extra O_PATH open for each file
  // of a scan.
  UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return error::err(errno_code(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::err(errno_code(errno));
  if (auto refused = refuse_kind(st.st_mode)) return error::err(refused);
  return RegularFile(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

std::error_code RegularFile::read(unsigned char* buffer, std::size_t size, std::size_t& got) {
  // Set before the seam is asked, so a refused read reports no bytes.
  got = 0;
  if (auto ec = step(FileStep::Read)) return ec;
  return read_some(fd_.get(), buffer, size, got);
}

std::error_code RegularFile::read_at(unsigned char* buffer, std::size_t size, std::uint64_t offset,
                                     std::size_t& got) const {
  got = 0;
  if (auto ec = step(FileStep::Read)) return ec;
  return read_full_at(fd_.get(), buffer, size, offset, got);
}

error::Result<std::string, std::string> RegularFile::read_text_at(std::uint64_t offset, std::uint64_t length) const {
  if (auto ec = step(FileStep::Read)) return error::err(ec.message());
  return platform::read_at(fd_.get(), offset, length);
}

// The end is found by a read of 0 bytes, not by `size_`, so bytes added since the open are
// delivered too. An error from the sink stops the reading and is returned as it is.
std::error_code RegularFile::read_to_end(const ByteSink& sink) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<unsigned char> buffer(kPiece);
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (auto ec = read(buffer.data(), buffer.size(), got)) return ec;
    if (got == 0) return {};
    total += got;
    // Some files, such as those in /proc, report size 0 yet have content, so their total is
    // bounded here. The piece that passes the limit does not reach the sink.
    if (size_ == 0 && total > kUnsizedReadLimit) return ReadErrc::unsized_too_long;
    if (auto ec = sink(buffer.data(), got)) return ec;
  }
}

FileRefusalKind refusal_kind(const std::error_code& ec) {
  // Every other error counts as forbidden, EISDIR and I/O errors included.
  const bool missing = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
  return missing ? FileRefusalKind::NotFound : FileRefusalKind::Forbidden;
}

// `got` is set on success alone; a short count is not retried, so fewer than `size` bytes does not
// mean the end.
std::error_code read_some(int fd, unsigned char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return errno_code(errno);
  }
}

std::error_code read_full_at(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) {
  got = 0;
  while (got < size) {
    // Each round asks for what is still missing: with `size` 10 and 4 bytes read, the next call
    // wants 6 bytes at `offset` + 4. pread leaves the shared file offset alone, so threads do not
    // disturb each other.
    const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_code(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in; going on instead could loop forever.
    if (n <= 0) return errno_code(n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

error::Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // With a size of 100, offset 90 and length 50 give 10, and offset 120 gives 0. Comparing first
    // keeps the unsigned subtraction from wrapping. For other kinds of file `length` stays as
    // asked.
    length = offset < size ? std::min(length, size - offset) : 0;
  }
  // Grown a step at a time as bytes arrive, never sized from `length` alone.
  constexpr std::uint64_t kStep = std::uint64_t{1} << 20;
  std::string out;
  while (out.size() < length) {
    const std::size_t done = out.size();
    // For a length of 2.5 MiB the string grows by 1, 1 and 0.5 MiB when each read is full.
    out.resize(done + static_cast<std::size_t>(std::min(kStep, length - done)));
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    // Saved at once, before the resize or another call can change errno.
    const int failure = n < 0 ? errno : 0;
    // Cuts off the part that was not filled. After a failure the string is back at `done` bytes,
    // so a retry after EINTR asks for the same range.
    out.resize(done + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (failure == EINTR) continue;
    if (failure != 0) return error::err(std::string(std::strerror(failure)));
    if (n == 0) break;
  }
  return out;
}

}  // namespace platform
