/*
 * Turns the kernel's mount table into entries and sorts them by use. Text is cut into lines, each
 * line into blank-separated fields, and only then are the escapes decoded; a malformed line is
 * dropped without ending the parse. The later functions work on finished entries alone: they
 * compare the type with fixed lists and the mount point with folder prefixes. They share no state,
 * so they can be called in any order.
 */
#include "platform/mounts.h"

#include <charconv>
#include <cstddef>

#include "platform/file_read.h"

namespace platform {
namespace {

constexpr std::size_t kMountTableLimit = 16 * 1024 * 1024;

// Kernel file systems: their files are the kernel's interfaces, never the user's.
constexpr std::string_view kKernelTypes[] = {
    "binfmt_misc", "bpf",      "cgroup",     "cgroup2",    "configfs",  "debugfs", "devpts",
    "devtmpfs",    "efivarfs", "fusectl",    "hugetlbfs",  "mqueue",    "nfsd",    "nsfs",
    "proc",        "pstore",   "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",   "tracefs",
};

// Memory and packaging file systems: never a place for the user's files.
constexpr std::string_view kNotPlaceTypes[] = {
    "aufs",     "autofs", "devfs",           "ecryptfs",   "overlay",     "ramfs",         "rootfs",
    "squashfs", "tmpfs",  "fuse.gvfsd-fuse", "fuse.lxcfs", "fuse.portal", "fuse.snapfuse", "fuse.squashfuse",
};

// Folders whose sub-folders hold the user's mounted media.
constexpr std::string_view kMediaFolders[] = {"/media/", "/run/media/", "/Volumes/"};

template <std::size_t N>
bool one_of(std::string_view type, const std::string_view (&types)[N]) {
  for (const auto listed : types) {
    if (type == listed) return true;
  }
  return false;
}

// Both arguments are compared as plain text, so `folder` must come without a trailing slash:
// "/home/u" covers "/home/u/x" but not "/home/u2".
bool at_or_under(std::string_view path, std::string_view folder) {
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool under_media_folder(std::string_view path) {
  for (const auto folder : kMediaFolders) {
    // The listed folders end in a slash, and the length test leaves out the bare folder:
    // "/media/disk" passes, "/media/" does not.
    if (path.starts_with(folder) && path.size() > folder.size()) return true;
  }
  return false;
}

// Under the home folder and not inside a hidden folder there.
bool visible_under_home(std::string_view path, const std::optional<std::string>& home) {
  if (!home || home->empty()) return false;
  // A trailing slash would make `at_or_under` look for a second one, so "/home/u/" is cut to
  // "/home/u" first.
  std::string_view base = *home;
  while (base.size() > 1 && base.ends_with('/')) base.remove_suffix(1);
  // With "/" as the home folder every mount would count as the user's; the home folder itself is
  // not a place under home either.
  if (base == "/" || !at_or_under(path, base) || path.size() == base.size()) return false;
  // `rest` keeps its leading slash, so one search finds a hidden folder at any depth: "/.cache/x"
  // and "/a/.b" are both refused.
  std::string_view rest = path.substr(base.size());
  return rest.find("/.") == std::string_view::npos;
}

// "\040" → " " and the other three-digit octal escapes of mountinfo.
std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte: \377 is 3*64 + 7*8 + 7 = 255. A
    // backslash without three such digits after it is copied as it stands.
    const bool escape = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
    if (!escape) {
      out.push_back(field[i]);
      continue;
    }
    // For \040 this gives 0*64 + 4*8 + 0 = 32, the blank.
    out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
    i += 3;
  }
  return out;
}

// The fields are views into `line`, whose text must outlive them. Blanks in a row or at the ends
// give no empty fields.
std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const auto blank = line.find(' ');
    if (blank != 0) fields.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return fields;
}

// "MAJOR:MINOR" into the entry; false when the field is not that.
bool parse_device(std::string_view field, MountEntry& entry) {
  const auto colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const char* end = field.data() + field.size();
  const auto major = std::from_chars(field.data(), field.data() + colon, entry.major);
  const auto minor = std::from_chars(field.data() + colon + 1, end, entry.minor);
  // Each number must fill its side of the colon: "8:1" passes, while "8:", "8:1x" and a number too
  // large for `unsigned` are refused.
  return major.ec == std::errc() && major.ptr == field.data() + colon && minor.ec == std::errc() && minor.ptr == end;
}

// ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS
std::optional<MountEntry> parse_line(std::string_view line) {
  const auto f = split_blanks(line);
  // The optional fields vary in number, so the separator has to be searched for. Starting after
  // the six fixed fields keeps a root or mount point spelled "-" from being taken for it. In "25 1
  // 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" `dash` becomes 7, and the type is field 8.
  std::size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  // Without a separator `dash` ends at or past the field count, so this also refuses such lines,
  // as well as those with nothing after the separator.
  if (f.size() < 6 || dash + 1 >= f.size()) return std::nullopt;
  MountEntry entry;
  if (!parse_device(f[2], entry)) return std::nullopt;
  // Decoding has to follow the split: a blank decoded earlier would cut the mount point in two.
  entry.mount_point = unescape(f[4]);
  entry.root = unescape(f[3]);
  entry.options = std::string(f[5]);
  entry.fs_type = unescape(f[dash + 1]);
  if (dash + 2 < f.size()) entry.source = unescape(f[dash + 2]);
  if (dash + 3 < f.size()) entry.super_options = std::string(f[dash + 3]);
  return entry;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    if (auto entry = parse_line(text.substr(0, nl))) entries.push_back(std::move(*entry));
    // A last line without a newline has been parsed by now; there is nothing left to remove.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return entries;
}

bool is_pseudo_file_system(std::string_view fs_type) { return one_of(fs_type, kKernelTypes); }

std::set<std::string> pseudo_mount_points(const std::vector<MountEntry>& mounts) {
  std::set<std::string> points;
  for (const auto& mount : mounts) {
    if (is_pseudo_file_system(mount.fs_type)) points.insert(mount.mount_point);
  }
  return points;
}

// The order of the tests matters: "/" is accepted before its type is looked at, so a root on an
// overlay is still shown, while the type and bind-mount tests overrule the media and home folders.
bool shown_to_user(const MountEntry& mount, const std::optional<std::string>& home) {
  const std::string_view path = mount.mount_point;
  if (path == "/") return true;
  if (is_pseudo_file_system(mount.fs_type) || one_of(mount.fs_type, kNotPlaceTypes)) return false;
  // A bind mount of one folder repeats a file system that is reachable elsewhere.
  if (mount.root != "/") return false;
  if (under_media_folder(path)) return true;
  return visible_under_home(path, home);
}

std::optional<std::vector<MountEntry>> read_mount_table() {
  auto text = read_host_file_head("/proc/self/mountinfo", kMountTableLimit);
  if (!text) return std::nullopt;
  return parse_mountinfo(*text);
}

}  // namespace platform
