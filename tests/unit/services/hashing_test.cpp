// Digests checked against the real sha256sum and b3sum, and calculate_hash's algorithm rule.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/files/calculate_hash.h"
#include "services/hashing.h"
#include "support/child.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// The program's full path from PATH.
std::optional<std::string> find_tool(const std::string& program) {
  const char* env = std::getenv("PATH");
  std::stringstream dirs(env ? env : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The first word of the tool's line for `path`.
std::string tool_digest(const std::string& tool, const fs::path& path) {
  const auto run = testsupport::run_child({tool, "--", path.string()}, "");
  EXPECT_EQ(run.exit_status, 0) << tool << ": " << run.err;
  return run.out.substr(0, run.out.find(' '));
}

std::string random_bytes(std::size_t size, unsigned seed) {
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
    auto sha = commands::sha256_of(at(name));
    auto b3 = commands::blake3_of(at(name));
    ASSERT_TRUE(sha && b3);
    EXPECT_EQ(sha.value(), tool_digest(*sha256sum, at(name)));
    EXPECT_EQ(b3.value(), tool_digest(*b3sum, at(name)));
  }
}

TEST_F(Hashing, AlgorithmNameChoosesTheDigest) {
  write_file(at("empty"), "");
  const std::string sha_empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const std::string b3_empty = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";
  struct Case {
    std::string requested, algorithm, hex;
  };
  for (const auto& c : {Case{"SHA256", "sha256", sha_empty}, Case{"sha256", "sha256", sha_empty},
                        Case{"blake3", "blake3", b3_empty}, Case{"BLAKE3", "blake3", b3_empty},
                        Case{"md5", "md5", b3_empty}, Case{"sha-256", "sha-256", b3_empty}, Case{"", "", b3_empty}}) {
    SCOPED_TRACE(c.requested);
    auto result = commands::calculate_hash(at("empty").string(), c.requested);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, at("empty").string());
    EXPECT_EQ(result->algorithm, c.algorithm);
    EXPECT_EQ(result->hex, c.hex);
  }
  const common::Json json = commands::HashResult{"p", "blake3", "00"};
  EXPECT_EQ(json.dump(), R"({"path":"p","algorithm":"blake3","hex":"00"})");
}

TEST_F(Hashing, UnreadableThingsAreErrors) {
  fs::create_directories(at("folder"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path, expected;
  };
  for (const auto& c :
       {Case{"folder", "IO error: Is a directory"}, Case{"missing", "IO error: No such file or directory"},
        Case{"fifo", "IO error: not a regular file"}}) {
    for (const char* algorithm : {"sha256", "blake3"}) {
      SCOPED_TRACE(c.path + " " + algorithm);
      auto result = commands::calculate_hash(at(c.path).string(), algorithm);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().to_string(), c.expected);
    }
  }
}

}  // namespace
