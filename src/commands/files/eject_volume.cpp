#include "commands/files/eject_volume.h"

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "services/home.h"
#include "services/path_check.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

// Ejecting holds the request-delivering thread: the lookup and both tools fit in 5 s.
constexpr auto kEjectLimit = std::chrono::seconds(2);

error::AppError system_volume_refusal() { return error::AppError::Other("Cannot eject the system volume: /"); }

// The listed volume whose mount point is the longest one that holds `path` (links resolved
// as far as they exist), or null.
const DfVolume* volume_holding(const std::filesystem::path& path, const std::vector<DfVolume>& volumes,
                               platform::FileSystem& files) {
  const auto resolved = files.weakly_canonical(path);
  const std::filesystem::path where = resolved ? resolved.value() : path;
  const DfVolume* best = nullptr;
  for (const auto& v : volumes) {
    if (!is_same_or_inside(where, v.info.mount_point)) continue;
    if (best == nullptr || v.info.mount_point.size() > best->info.mount_point.size()) best = &v;
  }
  return best;
}

struct ToolFailure {
  bool started;  // false when the tool could not be started at all
  std::string text;
};

// The failure of one tool run, or nothing when it succeeded.
std::optional<ToolFailure> run_failure(const std::vector<std::string>& argv, platform::FileSystem& files) {
  auto outcome = files.run_child(argv, kEjectLimit);
  if (!outcome) return ToolFailure{false, outcome.error().message()};
  if (outcome->timed_out) {
    return ToolFailure{true, fmt::format("{} did not finish within {} seconds", argv[0], kEjectLimit.count())};
  }
  if (outcome->exit_code == 0) return std::nullopt;
  std::string text = trim_blanks(common::lossy_utf8(outcome->err));
  if (text.empty()) text = trim_blanks(common::lossy_utf8(outcome->out));
  return ToolFailure{true, std::move(text)};
}

}  // namespace

error::AppResult<error::Unit> eject_volume(const std::string& mount_point, platform::FileSystem& files) {
  if (auto refusal = refuse_path(mount_point, files)) return error::err(*refusal);
  if (mount_point == "/") return error::err(system_volume_refusal());
  return eject_volume_using(mount_point, df_volumes(files, kEjectLookupLimit), dirs_home(), files);
}

error::AppResult<error::Unit> eject_volume_using(const std::string& mount_point, const std::vector<DfVolume>& volumes,
                                                 const std::optional<std::filesystem::path>& home,
                                                 platform::FileSystem& files) {
  if (mount_point == "/") return error::err(system_volume_refusal());
  const DfVolume* volume = nullptr;
  for (const auto& v : volumes) {
    if (v.info.mount_point == mount_point) volume = &v;
  }
  if (volume == nullptr)
    return error::err(error::AppError::Other(fmt::format("Not a mounted volume: {}", mount_point)));
  if (home && volume == volume_holding(*home, volumes, files)) {
    return error::err(
        error::AppError::Other(fmt::format("Cannot eject the volume that holds the home folder: {}", mount_point)));
  }

  // udisks unmounts as the desktop user; plain umount where udisks is absent or refuses.
  std::optional<ToolFailure> desktop_failure;
  if (volume->file_system.starts_with("/dev/")) {
    desktop_failure = run_failure({"udisksctl", "unmount", "-b", volume->file_system}, files);
    if (!desktop_failure) return error::Unit{};
  }
  const auto failure = run_failure({"umount", "--", mount_point}, files);
  if (!failure) return error::Unit{};
  // The reason of the first tool that ran says most about why the volume stays mounted.
  const bool desktop_ran = desktop_failure && desktop_failure->started;
  return error::err(error::AppError::Other(desktop_ran ? desktop_failure->text : failure->text));
}

}  // namespace commands
