/*
 * Turns the text of `df` and the mount table into the list of volumes a file manager shows.
 * `df_volumes` drives it: the output of `df` goes through `parse_df_output`, then
 * `keep_shown_volumes` filters the result against the mount table. When `df` times out,
 * `mount_table_volumes` builds the list from the table alone. Both ways build their entries with
 * `make_volume`. Split fields are views into the text they were cut from, so that text must
 * outlive them.
 */
#include "services/volumes.h"

#include <charconv>
#include <chrono>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "services/home.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/names.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

constexpr std::uint64_t kUnit = 1024;
constexpr std::string_view kDataVolume = "/System/Volumes/Data";
constexpr std::string_view kDataVolumesPrefix = "/System/Volumes/Data/Volumes/";

// ASCII blanks only, whatever the locale; the bytes of a multi-byte UTF-8 character never match,
// so names are not cut inside a character.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Blanks at the end of a line leave an empty last field, which is dropped here.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// An unsigned decimal count of 1024-byte units (optional "+") in bytes; anything else is 0.
std::uint64_t size_field(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  std::uint64_t units = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), units);
  // The whole field must be digits: "12x", "-", a lone "+" and a number too big for 64 bits all
  // give 0, while "+8" gives 8192.
  if (field.empty() || ec != std::errc() || end != field.data() + field.size()) return 0;
  // Counts beyond 2^54 units do not occur; saturate rather than wrap.
  return units > UINT64_MAX / kUnit ? UINT64_MAX : units * kUnit;
}

struct Sizes {
  std::uint64_t total, used, available;
};

// Reads fields 1 to 3, so `f` needs at least four; the callers check for six first.
Sizes line_sizes(const std::vector<std::string_view>& f) {
  return {size_field(f[1]), size_field(f[2]), size_field(f[3])};
}

// Compares only the first blank-separated field, so a source such as "map auto_home" is seen here
// as "map".
bool skipped_file_system(std::string_view fs) {
  for (const std::string_view prefix : {"tmpfs", "devfs", "map", "autofs"}) {
    if (fs.starts_with(prefix)) return true;
  }
  return fs.find("vmgmt") != std::string_view::npos || fs.find("fusefs") != std::string_view::npos;
}

// "/System/" also covers the data volume: its sizes are carried over to "/", but it is not listed
// itself. "/dev" is matched whole, so "/dev/shm" is not left out here.
bool skipped_mount_point(std::string_view mp) {
  return mp.starts_with("/System/") || mp == "/dev" || mp == "/private/var/vm";
}

bool removable_mount_point(std::string_view mp) {
  // /Volumes/ on macOS; where desktop Linux mounts removable media.
  return mp.starts_with("/Volumes/") || mp.starts_with("/media/") || mp.starts_with("/run/media/");
}

std::string join_fields(const std::vector<std::string_view>& f, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < f.size(); ++i) {
    if (i > from) out.push_back(' ');
    out.append(f[i]);
  }
  return out;
}

VolumeInfo make_volume(std::string name, std::string mount_point, Sizes sizes, bool removable) {
  VolumeInfo v;
  // The label is copied before `name` is moved from on the next line.
  v.label = name;
  v.name = std::move(name);
  v.mount_point = std::move(mount_point);
  v.total = sizes.total;
  v.used = sizes.used;
  v.available = sizes.available;
  v.is_removable = removable;
  v.volume_type = removable ? "removable" : "fixed";
  return v;
}

// A mount point as a `df` line yields it: lossy UTF-8, runs of blanks joined into one.
std::string as_df_shows(std::string_view mount_point) {
  // The copy keeps the text alive while the fields that view it are joined.
  const std::string text = common::lossy_utf8(mount_point);
  return join_fields(split_fields(text), 0);
}

}  // namespace

std::string trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::vector<DfVolume> parse_df_output(std::string_view output, std::string_view root_volume_name) {
  // `lines` holds views into this string, so it must stay unchanged until the volumes are built.
  const std::string text = common::lossy_utf8(output);
  std::vector<std::vector<std::string_view>> lines;
  for (const auto line : common::split_lines(text)) lines.push_back(split_fields(line));

  // Found in a pass of its own because the data volume's line may come after the line of "/". If
  // there are several, the last one counts.
  std::optional<Sizes> data_volume;
  for (const auto& f : lines) {
    if (f.size() >= 6 && f[5] == kDataVolume) data_volume = line_sizes(f);
  }

  std::vector<DfVolume> volumes;
  for (const auto& f : lines) {
    if (f.size() < 6 || skipped_file_system(f[0])) continue;
    // A mount point with blanks was split too: "/Volumes/My Disk" is fields 5 and 6, joined again
    // with one blank. A run of blanks in the name is therefore lost.
    std::string mount_point = join_fields(f, 5);
    if (skipped_mount_point(mount_point)) continue;
    const Sizes own = line_sizes(f);
    // Handled before the size check, so the root volume is listed even with size 0.
    if (mount_point == "/") {
      volumes.push_back(
          {make_volume(std::string(root_volume_name), "/", data_volume.value_or(own), false), std::string(f[0])});
      continue;
    }
    if (own.total == 0) continue;
    const std::string_view last = final_component(mount_point);
    // Copied out of `mount_point` before that string is moved from below, since `last` is a view
    // into it. Without a last component the whole mount point serves as the name.
    std::string name = last.empty() ? mount_point : std::string(last);
    const bool removable = removable_mount_point(mount_point);
    volumes.push_back({make_volume(std::move(name), std::move(mount_point), own, removable), std::string(f[0])});
  }
  return volumes;
}

std::vector<DfVolume> keep_shown_volumes(std::vector<DfVolume> volumes, const std::vector<platform::MountEntry>& mounts,
                                         const std::optional<std::string>& home) {
  // The last mount at a mount point is the one on top.
  std::map<std::string, const platform::MountEntry*> on_top;
  // Keys take the form `df` yields, or a mount point with two blanks in a row would never match
  // its volume. Later entries overwrite earlier ones; the pointers refer into `mounts`.
  for (const auto& mount : mounts) on_top[as_df_shows(mount.mount_point)] = &mount;
  std::erase_if(volumes, [&](const DfVolume& v) {
    // Kept without a lookup, so the root stays even if the table lacks it or the user would not be
    // shown it.
    if (v.info.mount_point == "/") return false;
    const auto found = on_top.find(v.info.mount_point);
    return found == on_top.end() || !platform::shown_to_user(*found->second, home);
  });
  return volumes;
}

std::vector<DfVolume> mount_table_volumes(const std::vector<platform::MountEntry>& mounts,
                                          const std::optional<std::string>& home, std::string_view root_volume_name) {
  // The last mount at a mount point is the one on top.
  std::map<std::string, const platform::MountEntry*> on_top;
  for (const auto& mount : mounts) on_top[mount.mount_point] = &mount;
  std::vector<DfVolume> volumes;
  for (const auto& mount : mounts) {
    // Compares addresses, so the loop must go by reference. Of two mounts on "/mnt/a" only the
    // second can pass; if that one is hidden, the first does not take its place.
    if (on_top[mount.mount_point] != &mount || !platform::shown_to_user(mount, home)) continue;
    std::string mount_point = common::lossy_utf8(mount.mount_point);
    const bool is_root = mount_point == "/";
    const std::string_view last = final_component(mount_point);
    std::string name = is_root ? std::string(root_volume_name) : last.empty() ? mount_point : std::string(last);
    const bool removable = removable_mount_point(mount_point);
    volumes.push_back({make_volume(std::move(name), std::move(mount_point), Sizes{0, 0, 0}, removable), mount.source});
  }
  return volumes;
}

std::vector<DfVolume> df_volumes(platform::FileSystem& files, std::chrono::milliseconds limit) {
  auto outcome = files.run_child({"df", "-k", "-P"}, limit);
  if (!outcome) return {};
  // Read before the timeout is looked at, because both outcomes need it: as a filter for `df`'s
  // list or as the list itself.
  const auto mounts = files.mounts();
  std::optional<std::string> home;
  if (const auto dir = dirs_home()) home = dir->string();
  if (outcome->timed_out) {
    // With neither source there is nothing to list.
    if (!mounts) return {};
    return mount_table_volumes(*mounts, home, platform::kHost.root_volume_name);
  }
  auto volumes = parse_df_output(outcome->out, platform::kHost.root_volume_name);
  if (!mounts) return volumes;
  return keep_shown_volumes(std::move(volumes), *mounts, home);
}

std::filesystem::path normalize_volume_path(const std::filesystem::path& path) {
  const std::string& raw = path.native();
  // The prefix ends in a slash, so "/System/Volumes/Data/Volumes" itself stays as it is, while
  // "/System/Volumes/Data/Volumes/USB/a" becomes "/Volumes/USB/a".
  if (!raw.starts_with(kDataVolumesPrefix)) return path;
  return std::filesystem::path("/Volumes/" + raw.substr(kDataVolumesPrefix.size()));
}

}  // namespace commands
