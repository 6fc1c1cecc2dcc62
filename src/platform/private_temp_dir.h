// A private folder in the system's temporary folder, made with mkdtemp (mode 0700, a name no
// one else can take first) and removed with everything in it when its owner goes. Made through
// `FileSystem::make_private_temp_dir`, so that a test can fail it.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "error/result.h"
#include "platform/file_ops_fwd.h"

namespace platform {

class PrivateTempDir {
 public:
  PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)), files_(other.files_) {
    other.path_.clear();
  }
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  // Removes the folder through the seam that made it.
  ~PrivateTempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  friend class FileSystem;

  // A new folder "<temporary folder>/<prefix>-XXXXXX", removed through `files` (borrowed: must
  // outlive it); the system's error when it cannot be made.
  static error::Result<PrivateTempDir, std::error_code> make(std::string_view prefix, FileSystem& files);

  PrivateTempDir(std::filesystem::path path, FileSystem& files) : path_(std::move(path)), files_(&files) {}
  std::filesystem::path path_;
  FileSystem* files_;
};

}  // namespace platform
