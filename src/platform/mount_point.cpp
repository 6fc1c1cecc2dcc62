#include "platform/mount_point.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Undoes the kernel's escaping of space, tab, newline and backslash as \ooo.
std::string unescape_octal(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i >= 4) {
      unsigned value = 0;
      const auto digits = field.substr(i + 1, 3);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + 3, value, 8);
      if (ec == std::errc() && end == digits.data() + 3 && value < 256) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Field `index` (0-based) of a space-separated line.
std::optional<std::string_view> field_at(std::string_view line, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = line.find(' ', start);
    if (start == std::string_view::npos) return std::nullopt;
    ++start;
  }
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? line.size() - start : end - start);
}

std::optional<MountEntry> parse_line(std::string_view line) {
  // "36 35 98:0 /root /mnt/point options ..."
  const auto device = field_at(line, 2);
  const auto mount_point = field_at(line, 4);
  if (!device || !mount_point || mount_point->empty()) return std::nullopt;
  const std::size_t colon = device->find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  MountEntry entry;
  const char* end = device->data() + device->size();
  const auto major = std::from_chars(device->data(), device->data() + colon, entry.major);
  const auto minor = std::from_chars(device->data() + colon + 1, end, entry.minor);
  if (major.ec != std::errc() || minor.ec != std::errc() || minor.ptr != end) return std::nullopt;
  entry.mount_point = unescape_octal(*mount_point);
  return entry;
}

bool is_ancestor_or_self(std::string_view ancestor, std::string_view path) {
  if (ancestor == "/") return path.starts_with('/');
  return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (auto entry = parse_line(line)) entries.push_back(std::move(*entry));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return entries;
}

std::optional<std::string> mount_point_for_device(const std::vector<MountEntry>& mounts, unsigned major,
                                                  unsigned minor, std::string_view canonical_path) {
  const MountEntry* best = nullptr;
  const MountEntry* last = nullptr;
  for (const auto& entry : mounts) {
    if (entry.major != major || entry.minor != minor) continue;
    last = &entry;
    const bool holds = is_ancestor_or_self(entry.mount_point, canonical_path);
    if (holds && (best == nullptr || entry.mount_point.size() >= best->mount_point.size())) best = &entry;
  }
  if (best == nullptr) best = last;
  if (best == nullptr) return std::nullopt;
  return best->mount_point;
}

std::optional<std::string> mount_point_of(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  const std::string canonical(resolved);
  ::free(resolved);
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return mount_point_for_device(parse_mountinfo(text.str()), major(st.st_dev), minor(st.st_dev), canonical);
}

}  // namespace platform
