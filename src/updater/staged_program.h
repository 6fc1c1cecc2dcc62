// A new program written beside the one it replaces: a replacement of it (a hidden, locked
// temporary file in the same folder, see platform/replacement_file.h), flushed to disk, then
// renamed over the old one in one step, every step through the platform seam. Until `install`
// the old program is untouched; a staged file that is not installed is removed, and one left by
// a killed update is removed by the next.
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

  StagedProgram(StagedProgram&& other) noexcept = default;
  StagedProgram& operator=(StagedProgram&&) = delete;
  StagedProgram(const StagedProgram&) = delete;

  error::Result<error::Unit, std::string> write(std::string_view bytes);
  // Gives the file the old program's permissions (0755 when there is none), flushes it, renames
  // it over `target` and flushes the folder.
  error::Result<error::Unit, std::string> install();

  // The staged file's own path.
  const std::filesystem::path& path() const { return file_->temporary_path(); }

 private:
  StagedProgram(platform::FileSystem& files, std::unique_ptr<platform::ReplacementFile> file);

  platform::FileSystem* files_;
  std::unique_ptr<platform::ReplacementFile> file_;
};

}  // namespace updater
