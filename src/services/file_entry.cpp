/*
 * Builds the front end's record from a path and its status; `file_entry_at` reads that status
 * first and gives no record when the read fails.
 */
#include "services/file_entry.h"

#include <sys/stat.h>

#include "services/file_kinds.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

std::uint64_t whole_seconds(const struct timespec& t) {
  // A negative time would wrap to a huge number in the unsigned cast, so -1 becomes 0.
  return t.tv_sec > 0 ? static_cast<std::uint64_t>(t.tv_sec) : 0;
}

}  // namespace

FileEntry file_entry_from_status(std::string_view path, const struct stat& status, EntryRules rules) {
  // `classify_kind` gets this value too: with `as_file`, a folder named `a.zip` is an "archive".
  const bool is_dir = !rules.as_file && S_ISDIR(status.st_mode);
  return FileEntry{
      .name = common::lossy_utf8(final_component(path)),
      .path = rules.path_as_given ? std::string(path) : common::lossy_utf8(path),
      .is_dir = is_dir,
      .size = static_cast<std::uint64_t>(status.st_size),
      .modified = whole_seconds(status.st_mtim),
      .kind = std::string(classify_kind(path, is_dir)),
  };
}

std::optional<FileEntry> file_entry_at(std::string_view path, platform::FileSystem& files, EntryRules rules) {
  const auto status = files.status(std::filesystem::path(path), true);
  if (!status) return std::nullopt;
  return file_entry_from_status(path, status.value(), rules);
}

}  // namespace commands
