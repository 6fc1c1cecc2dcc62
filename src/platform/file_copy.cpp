#include "platform/file_copy.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/bounded_read.h"
#include "platform/errno_code.h"

namespace platform {
namespace {

constexpr std::size_t kCopyPiece = 1 << 20;

std::error_code write_all(int out, const unsigned char* data, std::size_t size, off_t at) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(out, data + done, size - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_code();
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Copies bytes [from, to) of `in` to the same offsets of `out`; stops early when `in` shrank.
class RangeCopier {
 public:
  RangeCopier(int in, int out) : in_(in), out_(out) {}

  std::error_code copy(off_t from, off_t to) {
    while (from < to) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, off_t{1} << 30));
      ssize_t n = kernel_ ? in_kernel(from, want) : by_reading(from, want);
      if (n < 0 && kernel_ && falls_back(errno)) {
        kernel_ = false;
        continue;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno_code();
      }
      if (n == 0) return {};
      from += n;
    }
    return {};
  }

 private:
  static bool falls_back(int e) { return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EPERM; }

  ssize_t in_kernel(off_t from, std::size_t want) {
    off_t src = from, dst = from;
    return ::copy_file_range(in_, &src, out_, &dst, want, 0);
  }

  ssize_t by_reading(off_t from, std::size_t want) {
    buffer_.resize(kCopyPiece);
    const ssize_t n = ::pread(in_, buffer_.data(), std::min(want, buffer_.size()), from);
    if (n <= 0) return n;
    if (auto ec = write_all(out_, buffer_.data(), static_cast<std::size_t>(n), from)) {
      errno = ec.value();
      return -1;
    }
    return n;
  }

  int in_, out_;
  bool kernel_ = true;
  std::vector<unsigned char> buffer_;
};

// Reads a file that reported size 0 to its end, within the bound.
std::error_code copy_unsized(int in, int out) {
  off_t at = 0;
  return read_to_end(in, 0, [&](const unsigned char* data, std::size_t size) {
    auto ec = write_all(out, data, size, at);
    at += static_cast<off_t>(size);
    return ec;
  });
}

}  // namespace

std::error_code copy_file_contents(int in, int out, off_t size) {
  if (size == 0) return copy_unsized(in, out);
  RangeCopier copier(in, out);
  off_t at = 0;
  for (;;) {
    const off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole (or nothing) from `at` on
    if (data < 0) {
      if (errno != EINVAL && errno != EOPNOTSUPP) return errno_code();
      // No hole information: the rest is all data.
      if (auto ec = copier.copy(at, size)) return ec;
      break;
    }
    const off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) return errno_code();
    if (auto ec = copier.copy(data, hole)) return ec;
    at = hole;
  }
  const off_t end = ::lseek(in, 0, SEEK_END);
  if (end < 0) return errno_code();
  if (::ftruncate(out, end) != 0) return errno_code();
  return {};
}

}  // namespace platform
