// Holds files shut: while a latch holds a file, opening it blocks (a write lease that the
// latch does not give up), so tests can keep work waiting at a known point without timing.
#pragma once

#include <filesystem>
#include <vector>

namespace testsupport {

class OpenLatch {
 public:
  // Takes a write lease on each file (which nothing else may have open). SIGIO, which the
  // kernel sends when someone waits, is ignored from then on.
  explicit OpenLatch(const std::vector<std::filesystem::path>& files);
  ~OpenLatch();  // releases
  OpenLatch(const OpenLatch&) = delete;
  OpenLatch& operator=(const OpenLatch&) = delete;

  // How many of the files someone is waiting to open.
  std::size_t waiting() const;
  // Lets every waiting and later open through.
  void release();

 private:
  std::vector<int> fds_;
};

}  // namespace testsupport
