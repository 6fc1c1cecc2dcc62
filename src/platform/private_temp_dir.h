// A private folder in the system's temporary folder, made with mkdtemp (mode 0700, a name no
// one else can take first) and removed with everything in it when its owner goes.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "error/result.h"

namespace platform {

class PrivateTempDir {
 public:
  // A new folder "<temporary folder>/<prefix>-XXXXXX"; the system's error when it cannot be made.
  static error::Result<PrivateTempDir, std::error_code> make(std::string_view prefix);

  PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  ~PrivateTempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateTempDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace platform
