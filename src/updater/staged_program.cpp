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
  auto file = files.create_temporary_file(target);
  if (!file) {
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    return error::err(system_error("cannot create a temporary file in", folder, file.error()));
  }
  return StagedProgram(files, std::move(file).value(), target);
}

StagedProgram::StagedProgram(platform::FileSystem& files, std::unique_ptr<platform::WritableFile> file,
                             std::filesystem::path target)
    : files_(&files), file_(std::move(file)), path_(file_->path()), target_(std::move(target)) {}

StagedProgram::StagedProgram(StagedProgram&& other) noexcept
    : files_(other.files_),
      file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)) {
  other.path_.clear();
}

StagedProgram::~StagedProgram() { discard(); }

void StagedProgram::discard() {
  file_.reset();
  if (!path_.empty()) files_->remove_tree(path_);
  path_.clear();
}

error::Result<error::Unit, std::string> StagedProgram::write(std::string_view bytes) {
  if (auto ec = file_->append(bytes)) return error::err(system_error("cannot write", path_, ec));
  return error::Unit{};
}

error::Result<error::Unit, std::string> StagedProgram::install() {
  auto old = files_->status(target_, true);
  const mode_t mode = old ? (old->st_mode & 07777) : 0755;
  if (auto ec = file_->set_mode(mode)) return error::err(system_error("cannot set the permissions of", path_, ec));
  if (auto ec = file_->sync()) return error::err(system_error("cannot flush", path_, ec));
  file_.reset();
  if (auto ec = files_->replace_file(path_, target_)) return error::err(system_error("cannot replace", target_, ec));
  path_.clear();
  return error::Unit{};
}

}  // namespace updater
