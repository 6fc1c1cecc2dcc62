// A temporary folder on another file system than the test's own, for cross-device cases.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/temp_home.h"

namespace testsupport {

// A TempDir under /dev/shm when that is writable and another device than `near`; else null.
inline std::unique_ptr<TempDir> temp_dir_on_other_device(const std::filesystem::path& near) {
  struct stat a {};
  struct stat b {};
  if (::stat("/dev/shm", &b) != 0 || ::stat(near.c_str(), &a) != 0 || a.st_dev == b.st_dev) return nullptr;
  if (::access("/dev/shm", W_OK) != 0) return nullptr;
  // TempDir joins its prefix to the temporary folder; an absolute prefix replaces it.
  return std::make_unique<TempDir>("/dev/shm/sorvanta-other");
}

}  // namespace testsupport
