// Keeps a helper program's standard output for its own result: libraries that print to
// descriptor 1 while the program works write to /dev/null instead.
#pragma once

#include <string_view>

namespace platform {

class PrivateStdout {
 public:
  // Moves the real standard output aside and points descriptor 1 at /dev/null.
  PrivateStdout();
  ~PrivateStdout();
  PrivateStdout(const PrivateStdout&) = delete;
  PrivateStdout& operator=(const PrivateStdout&) = delete;

  // Writes all of `bytes` to the real standard output; false when a write fails.
  bool write_all(std::string_view bytes);

 private:
  int saved_ = -1;
};

}  // namespace platform
