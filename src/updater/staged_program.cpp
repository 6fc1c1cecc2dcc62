/*
 * Replaces a program in three stages: `beside` opens the temporary file, `write` fills it, and
 * `install` sets the mode, flushes and commits, in that order. A failing step ends its stage at
 * once and becomes a text with the step, the path and the system's message.
 */
#include "updater/staged_program.h"

#include <fmt/format.h>

namespace updater {
namespace {

std::string system_error(std::string_view what, const std::filesystem::path& path, const std::error_code& ec) {
  return fmt::format("{} {}: {}", what, path.string(), ec.message());
}

}  // namespace

error::Result<StagedProgram, std::string> StagedProgram::beside(const std::filesystem::path& target,
                                                                platform::FileSystem& files) {
  auto file = files.create_replacement(target);
  if (!file) {
    // A bare name such as `app` has an empty parent path, so the message names "." instead of
    // nothing.
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    return error::err(system_error("cannot create a temporary file in", folder, file.error()));
  }
  return StagedProgram(files, std::make_unique<platform::ReplacementFile>(std::move(file).value()));
}

StagedProgram::StagedProgram(platform::FileSystem& files, std::unique_ptr<platform::ReplacementFile> file)
    : files_(&files), file_(std::move(file)) {}

error::Result<error::Unit, std::string> StagedProgram::write(std::string_view bytes) {
  if (auto ec = file_->write(bytes)) return error::err(system_error("cannot write", path(), ec));
  return error::Unit{};
}

error::Result<error::Unit, std::string> StagedProgram::install() {
  auto old = files_->status(file_->path(), true);
  // The mask drops the file-type bits and keeps the permissions with set-user-ID, set-group-ID and
  // sticky: 0100755 becomes 0755.
  const mode_t mode = old ? (old->st_mode & 07777) : 0755;
  if (auto ec = file_->set_mode(mode)) return error::err(system_error("cannot set the permissions of", path(), ec));
  // Flushed before the rename; the other way round, a crash could leave the program's name on an
  // incomplete file.
  if (auto ec = file_->sync()) return error::err(system_error("cannot flush", path(), ec));
  if (auto ec = files_->commit_replacement(*file_)) {
    return error::err(system_error("cannot replace", file_->path(), ec));
  }
  return error::Unit{};
}

}  // namespace updater
