// A new program written beside the one it replaces: a unique temporary file in the same
// folder, flushed to disk, then renamed over the old one in one step, every step through the
// platform seam. Until `install` the old program is untouched; a staged file that is not
// installed is removed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "error/result.h"
#include "platform/file_ops.h"

namespace updater {

class StagedProgram {
 public:
  // A new temporary file in `target`'s folder, through `files` (which must outlive it).
  static error::Result<StagedProgram, std::string> beside(const std::filesystem::path& target,
                                                          platform::FileSystem& files);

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
  StagedProgram(platform::FileSystem& files, std::unique_ptr<platform::WritableFile> file,
                std::filesystem::path target);
  void discard();

  platform::FileSystem* files_;
  std::unique_ptr<platform::WritableFile> file_;
  std::filesystem::path path_;
  std::filesystem::path target_;
};

}  // namespace updater
