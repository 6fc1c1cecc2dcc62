// Every test process runs with HOME pointed at a fresh temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A folder made with mkdtemp and removed with everything in it at the end of its scope.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "sorvanta-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The temporary home folder of this test process.
const std::filesystem::path& test_home();

// Writes `text` to `path`, creating parent folders.
void write_file(const std::filesystem::path& path, const std::string& text);

// The whole content of `path`; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The error text of a result, or "ok".
template <class R>
std::string outcome(const R& result) {
  return result ? "ok" : result.error().to_string();
}

}  // namespace testsupport
