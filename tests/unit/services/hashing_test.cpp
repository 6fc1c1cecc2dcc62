// Digests checked against the real sha256sum and b3sum.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "services/hashing.h"
#include "support/child.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// The program's full path from PATH.
std::optional<std::string> find_tool(const std::string& program) {
  // When PATH is unset the stream is empty, the loop never runs and the result is nullopt.
  const char* env = std::getenv("PATH");
  std::stringstream dirs(env ? env : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    // An empty PATH entry, which a shell would read as the working folder, is passed over.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The first word of the tool's line for `path`.
std::string tool_digest(const std::string& tool, const fs::path& path) {
  // "--" ends the options, so a path that begins with a dash is still taken as a file.
  const auto run = testsupport::run_child({tool, "--", path.string()}, "");
  EXPECT_EQ(run.exit_status, 0) << tool << ": " << run.err;
  // If the output has no space, find gives npos and the whole output is returned, so the digest
  // comparison shows what the tool printed.
  return run.out.substr(0, run.out.find(' '));
}

std::string random_bytes(std::size_t size, unsigned seed) {
  // The standard fixes the sequence mt19937 gives for a seed, so a failing digest can be
  // reproduced with the same bytes.
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

class Hashing : public testing::Test {
 protected:
  TempDir dir_;
  fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(Hashing, DigestsMatchTheReferenceTools) {
  const auto sha256sum = find_tool("sha256sum");
  const auto b3sum = find_tool("b3sum");
  if (!sha256sum || !b3sum) GTEST_SKIP() << "sha256sum or b3sum missing";
  // The sizes sit around 1048576 bytes: nothing, one byte, exactly that many, 1048577, and
  // 5255225, which ends in a partial block. A reader that dropped the remainder would give another
  // digest.
  const std::size_t mib = 1 << 20;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty", ""},
      {"one", "x"},
      {"exactly-one-chunk", random_bytes(mib, 1)},
      {"one-chunk-and-a-byte", random_bytes(mib + 1, 2)},
      {"several-mib", random_bytes(5 * mib + 12345, 3)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    write_file(at(name), bytes);
    auto sha = commands::sha256_of(at(name), platform::host_file_system());
    auto b3 = commands::blake3_of(at(name), platform::host_file_system());
    ASSERT_TRUE(sha && b3);
    EXPECT_EQ(sha.value(), tool_digest(*sha256sum, at(name)));
    EXPECT_EQ(b3.value(), tool_digest(*b3sum, at(name)));
  }
}

}  // namespace
