// The algorithm rule and the error texts of calculate_hash.
#include "commands/files/calculate_hash.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/json_records.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

class CalculateHash : public testing::Test {
 protected:
  testsupport::TempDir dir_;
  // Only builds a path inside the temporary folder; nothing is created there until a test does so.
  fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(CalculateHash, AlgorithmNameChoosesTheDigest) {
  testsupport::write_file(at("empty"), "");
  // SHA-256 and BLAKE3 digests of empty input. They differ, so the hex text alone tells which
  // algorithm ran.
  const std::string sha_empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const std::string b3_empty = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";
  struct Case {
    std::string requested, algorithm, hex;
  };
  // SHA-256 is chosen by the name sha256 in upper or lower case; the other names tried here all
  // give the BLAKE3 digest. The answered algorithm is the request in lower case, so `BLAKE3` comes
  // back as `blake3`, and `sha-256` keeps its name beside a BLAKE3 digest.
  for (const auto& c : {Case{"SHA256", "sha256", sha_empty}, Case{"sha256", "sha256", sha_empty},
                        Case{"blake3", "blake3", b3_empty}, Case{"BLAKE3", "blake3", b3_empty},
                        Case{"md5", "md5", b3_empty}, Case{"sha-256", "sha-256", b3_empty}, Case{"", "", b3_empty}}) {
    SCOPED_TRACE(c.requested);
    auto result = commands::calculate_hash(at("empty").string(), c.requested, platform::host_file_system());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, at("empty").string());
    EXPECT_EQ(result->algorithm, c.algorithm);
    EXPECT_EQ(result->hex, c.hex);
  }
  // The comparison is on text, so the order of the fields is fixed along with their names.
  const common::Json json = commands::HashResult{"p", "blake3", "00"};
  EXPECT_EQ(json.dump(), R"({"path":"p","algorithm":"blake3","hex":"00"})");
}

TEST_F(CalculateHash, UnreadableThingsAreErrors) {
  fs::create_directories(at("folder"));
  // Opening a FIFO for reading normally blocks until a writer appears, so it has to be refused by
  // its type; otherwise this test would hang.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path, expected;
  };
  for (const auto& c :
       {Case{"folder", "IO error: Is a directory"}, Case{"missing", "IO error: No such file or directory"},
        Case{"fifo", "IO error: not a regular file"}}) {
    // Both algorithms must give the same error text, whichever way each reads its file.
    for (const char* algorithm : {"sha256", "blake3"}) {
      SCOPED_TRACE(c.path + " " + algorithm);
      auto result = commands::calculate_hash(at(c.path).string(), algorithm, platform::host_file_system());
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().to_string(), c.expected);
    }
  }
}

TEST(HashResultRecord, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(commands::HashResult{"/f", "sha256", "ab"});
}

}  // namespace
