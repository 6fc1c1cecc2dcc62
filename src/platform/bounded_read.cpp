/*
 * Reads an open descriptor to its end piece by piece, and separately tells whether it lies on a
 * kernel file system. `read_to_end` does not make that check itself, so a caller that wants pseudo
 * files refused calls `refuse_pseudo_file` first. System failures come back as errno values, the
 * two refusals as ReadErrc codes.
 */
#include "platform/bounded_read.h"

#include <cerrno>
#include <string>
#include <vector>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {
namespace {

class ReadCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvanta-read"; }
  std::string message(int value) const override {
    switch (static_cast<ReadErrc>(value)) {
      case ReadErrc::pseudo_file: return "a pseudo file of the system (/proc, /sys) is not read";
      case ReadErrc::unsized_too_long: return "reports size 0 but does not end";
    }
    return "unknown read error";
  }
};

constexpr std::size_t kPiece = 1 << 20;

bool is_kernel_file_system(decltype(statfs::f_type) type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case 0x62656570:  // configfs
      return true;
    default: return false;
  }
}

}  // namespace

const std::error_category& read_category() {
  // Error categories compare by address, so codes are equal only when they share this one
  // instance.
  static const ReadCategory category;
  return category;
}

std::error_code make_error_code(ReadErrc e) { return {static_cast<int>(e), read_category()}; }

std::error_code refuse_pseudo_file(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return {errno, std::generic_category()};
  if (is_kernel_file_system(info.f_type)) return ReadErrc::pseudo_file;
  return {};
}

std::error_code read_to_end(int fd, std::uint64_t reported_size, const ByteSink& sink, std::uint64_t unsized_limit) {
  std::vector<unsigned char> buffer(kPiece);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno, std::generic_category()};
    }
    if (n == 0) return {};
    total += static_cast<std::uint64_t>(n);
    // Tested before the sink is called, so the piece that crosses the limit is not passed on,
    // though earlier ones were. Exactly `unsized_limit` bytes are still accepted.
    if (reported_size == 0 && total > unsized_limit) return ReadErrc::unsized_too_long;
    if (auto ec = sink(buffer.data(), static_cast<std::size_t>(n))) return ec;
  }
}

}  // namespace platform
