/*
 * Builds a chain of folders below a shared one from the top down, going deeper only once the
 * current level has passed its checks. The checks run after the creation attempt, so a folder that
 * was already there meets the same test as a new one. An own file goes through this only when its
 * path falls on the shared fallback.
 */
#include "services/private_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/file_ops.h"

namespace commands {
namespace fs = std::filesystem;

namespace {

// Why `path` cannot serve as a private folder, made here when missing; empty when it can.
std::string refusal(const fs::path& path, platform::FileSystem& files) {
  const std::error_code made = files.make_dir(path, 0700);
  // An entry that already exists is no refusal yet; the checks below decide.
  if (made && made != std::errc::file_exists) return made.message();
  // `false` looks at the entry itself, so a link to a folder fails `S_ISDIR`.
  auto st = files.status(path, false);
  if (!st) return st.error().message();
  if (!S_ISDIR(st->st_mode)) return "a link or not a folder";
  if (st->st_uid != ::geteuid()) return "owned by another user";
  return {};
}

}  // namespace

error::Result<error::Unit, std::string> make_private_folders(const fs::path& shared, const fs::path& folder,
                                                             platform::FileSystem& files) {
  fs::path current = shared;
  // With /tmp and /tmp/a/b the parts are a and b: /tmp/a is checked before /tmp/a/b is made, and
  // /tmp itself is not checked.
  for (const auto& part : folder.lexically_relative(shared)) {
    current /= part;
    if (auto why = refusal(current, files); !why.empty()) {
      return error::err(fmt::format("{} is not a private folder: {}", current.string(), why));
    }
  }
  return error::Unit{};
}

error::Result<fs::path, std::string> own_file_in_private_folder(common::OwnFile file, platform::FileSystem& files) {
  const auto path = common::own_file_path(file);
  if (!path) return error::err(std::string("no folder for this file without a home"));
  if (common::on_shared_fallback(file)) {
    auto made = make_private_folders(common::kSharedFallback, path->parent_path(), files);
    if (!made) return error::err(std::move(made).error());
  }
  return *path;
}

}  // namespace commands
