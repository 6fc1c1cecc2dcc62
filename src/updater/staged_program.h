// A new program written beside the one it replaces: a unique temporary file in the same
// folder, flushed to disk, then renamed over the old one in one step. Until `install` the old
// program is untouched; a staged file that is not installed is removed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/result.h"

namespace updater {

class StagedProgram {
 public:
  // A new temporary file in `target`'s folder.
  static error::Result<StagedProgram, std::string> beside(const std::filesystem::path& target);

  StagedProgram(StagedProgram&& other) noexcept;
  StagedProgram& operator=(StagedProgram&&) = delete;
  StagedProgram(const StagedProgram&) = delete;
  ~StagedProgram();

  error::Result<error::Unit, std::string> write(std::string_view bytes);
  // Gives the file the old program's permissions (0755 when there is none), flushes it, renames
  // it over `target` and flushes the folder.
  error::Result<error::Unit, std::string> install();

  const std::filesystem::path& path() const { return path_; }

 private:
  StagedProgram(int fd, std::filesystem::path path, std::filesystem::path target);
  void discard();

  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path target_;
};

}  // namespace updater
