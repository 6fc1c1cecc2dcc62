// Pseudo files of the kernel (/proc, /sys) are neither copied nor hashed, and a file that
// reports size 0 is read only up to a bound.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands/files/calculate_hash.h"
#include "commands/files/copy_item.h"
#include "platform/bounded_read.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::TempDir;

constexpr const char* kRefusal = "IO error: a pseudo file of the system (/proc, /sys) is not read";

// Pseudo files that exist on this machine; /proc/self/status always does. (Endless ones such
// as /proc/self/pagemap would fill the disk should the refusal ever break.)
std::vector<fs::path> pseudo_files() {
  std::vector<fs::path> out{"/proc/self/status"};
  for (const char* p : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online"}) {
    if (::access(p, R_OK) == 0) out.emplace_back(p);
  }
  return out;
}

TEST(PseudoFiles, AreNeitherCopiedNorHashed) {
  TempDir dir;
  fs::create_directory_symlink("/proc/self", dir.path() / "self");  // a link does not get around it
  auto files = pseudo_files();
  files.push_back(dir.path() / "self/status");
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(outcome(commands::copy_item(file, dir.path(), platform::host_file_system())), kRefusal);
    EXPECT_FALSE(fs::exists(dir.path() / file.filename()));
    for (const char* algorithm : {"blake3", "sha256"}) {
      EXPECT_EQ(outcome(commands::calculate_hash(file, algorithm, platform::host_file_system())), kRefusal)
          << algorithm;
    }
  }
}

// A pipe stands in for a file that reports size 0 and does not end.
class UnsizedRead : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
    ::close(fds_[0]);
  }
  void feed(std::size_t bytes) {
    writer_ = std::thread([this, bytes] {
      const std::string block(4096, 'p');
      for (std::size_t sent = 0; sent < bytes;) {
        const ssize_t n = ::write(fds_[1], block.data(), std::min(block.size(), bytes - sent));
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(fds_[1]);
    });
  }
  std::error_code read_all(std::uint64_t reported_size, std::size_t& total) {
    return platform::read_to_end(
        fds_[0], reported_size,
        [&](const unsigned char*, std::size_t size) {
          total += size;
          return std::error_code{};
        },
        64 * 1024);
  }
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

TEST_F(UnsizedRead, StopsPastTheBound) {
  feed(1 << 20);
  std::size_t total = 0;
  const auto ec = read_all(0, total);
  EXPECT_EQ(ec, platform::ReadErrc::unsized_too_long);
  EXPECT_EQ(ec.message(), "reports size 0 but does not end");
  EXPECT_LE(total, 64u * 1024);
  char sink[4096];
  while (::read(fds_[0], sink, sizeof sink) > 0) {
  }
}

TEST_F(UnsizedRead, SmallUnsizedAndSizedFilesAreReadWhole) {
  feed(1 << 20);
  std::size_t total = 0;
  EXPECT_FALSE(read_all(1 << 20, total));  // a size was reported: no bound of its own
  EXPECT_EQ(total, 1u << 20);
}

TEST_F(UnsizedRead, UnsizedUnderTheBound) {
  feed(1000);
  std::size_t total = 0;
  EXPECT_FALSE(read_all(0, total));
  EXPECT_EQ(total, 1000u);
}

}  // namespace
