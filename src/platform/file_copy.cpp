#include "platform/file_copy.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/bounded_read.h"
#include "platform/errno_code.h"

namespace platform {
namespace {

constexpr std::size_t kCopyPiece = 1 << 20;

// Copies bytes [from, to) of `in` to the same offsets of `out`; stops early when `in` shrank.
class RangeCopier {
 public:
  RangeCopier(RegularFile& in, ReplacementFile& out) : in_(in), out_(out) {}

  std::error_code copy(off_t from, off_t to) {
    while (from < to) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, off_t{1} << 30));
      std::error_code ec;
      const ssize_t n = kernel_ ? in_kernel(from, want, ec) : by_reading(from, want, ec);
      if (ec) return ec;
      if (n < 0) continue;  // fell back to reading
      if (n == 0) return {};
      from += n;
    }
    return {};
  }

 private:
  static bool falls_back(int e) { return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EPERM; }

  // One piece in the kernel: its length, or -1 once the kernel cannot copy (then by reading).
  ssize_t in_kernel(off_t from, std::size_t want, std::error_code& ec) {
    if ((ec = in_.step(FileStep::Read)) || (ec = out_.step(FileStep::Write))) return 0;
    for (;;) {
      off_t src = from, dst = from;
      const ssize_t n = ::copy_file_range(in_.descriptor(), &src, out_.descriptor(), &dst, want, 0);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (falls_back(errno)) {
        kernel_ = false;
        return -1;
      }
      ec = errno_code();
      return 0;
    }
  }

  ssize_t by_reading(off_t from, std::size_t want, std::error_code& ec) {
    buffer_.resize(kCopyPiece);
    std::size_t got = 0;
    if ((ec = in_.read_at(buffer_.data(), std::min(want, buffer_.size()), static_cast<std::uint64_t>(from), got))) {
      return 0;
    }
    if (got == 0) return 0;
    ec = out_.write_at(std::string_view(reinterpret_cast<const char*>(buffer_.data()), got),
                       static_cast<std::uint64_t>(from));
    return static_cast<ssize_t>(got);
  }

  RegularFile& in_;
  ReplacementFile& out_;
  bool kernel_ = true;
  std::vector<unsigned char> buffer_;
};

// Reads a file that reported size 0 to its end, within the bound.
std::error_code copy_unsized(RegularFile& in, ReplacementFile& out) {
  return in.read_to_end([&](const unsigned char* data, std::size_t size) {
    return out.write(std::string_view(reinterpret_cast<const char*>(data), size));
  });
}

}  // namespace

std::error_code copy_file_contents(RegularFile& in, ReplacementFile& out, off_t size) {
  if (size == 0) return copy_unsized(in, out);
  RangeCopier copier(in, out);
  const int fd = in.descriptor();
  off_t at = 0;
  for (;;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole (or nothing) from `at` on
    if (data < 0) {
      if (errno != EINVAL && errno != EOPNOTSUPP) return errno_code();
      // No hole information: the rest is all data.
      if (auto ec = copier.copy(at, size)) return ec;
      break;
    }
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole < 0) return errno_code();
    if (auto ec = copier.copy(data, hole)) return ec;
    at = hole;
  }
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return errno_code();
  return out.truncate(static_cast<std::uint64_t>(end));
}

}  // namespace platform
