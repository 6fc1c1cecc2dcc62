/*
 * Gives the test program a home folder of its own and holds the file helpers. A static initializer
 * registers an environment with GoogleTest, which points HOME at a new TempDir before the tests
 * and removes it after them. Code that runs earlier, such as other static initializers, still sees
 * the real HOME.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
  const auto base = std::filesystem::temp_directory_path() / (prefix + "-XXXXXX");
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(base.native().begin(), base.native().end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

namespace {

class HomeEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>("sorvanta-home");
    setenv("HOME", dir_->path().c_str(), 1);
    unsetenv("USERPROFILE");
  }
  void TearDown() override { dir_.reset(); }
  std::unique_ptr<TempDir> dir_;
};

HomeEnvironment* g_home = nullptr;

[[maybe_unused]] const bool registered = [] {
  g_home = new HomeEnvironment;
  // GoogleTest owns the environment from here and deletes it.
  testing::AddGlobalTestEnvironment(g_home);
  return true;
}();

}  // namespace

const std::filesystem::path& test_home() { return g_home->dir_->path(); }

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
