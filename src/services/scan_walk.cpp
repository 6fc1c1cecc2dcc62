#include "services/scan_walk.h"

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace commands {
namespace fs = std::filesystem;
namespace {

struct Child {
  fs::path path;
  fs::file_type type;
};

struct Frame {
  std::vector<Child> children;
  std::size_t next = 0;
  std::size_t depth = 0;  // depth of the children
};

// The folder's entries with their own types; false when the folder cannot be read.
bool read_folder(const fs::path& dir, std::vector<Child>& out) {
  std::error_code ec;
  fs::directory_iterator it(dir, fs::directory_options::none, ec);
  if (ec) return false;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    std::error_code type_ec;
    const auto type = it->symlink_status(type_ec).type();
    out.push_back({it->path(), type_ec ? fs::file_type::not_found : type});
  }
  return !ec;
}

// Undoes the octal escapes (\040 for a blank) of a /proc/self/mounts field.
std::string unescape_mount_field(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const auto digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>(std::stoi(std::string(digits), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

const std::set<std::string>& pseudo_mount_points() {
  static const std::set<std::string> points = [] {
    static constexpr std::array<std::string_view, 16> kTypes = {
        "proc",   "sysfs",  "devtmpfs",  "devpts",     "cgroup",    "cgroup2", "debugfs",     "tracefs",
        "securityfs", "pstore", "bpf", "configfs", "mqueue", "hugetlbfs", "binfmt_misc", "fusectl"};
    std::set<std::string> out;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
      std::istringstream fields(line);
      std::string device, point, type;
      if (!(fields >> device >> point >> type)) continue;
      for (auto t : kTypes) {
        if (type == t) out.insert(unescape_mount_field(point));
      }
    }
    return out;
  }();
  return points;
}

}  // namespace

bool is_pseudo_mount_point(const fs::path& path) { return pseudo_mount_points().contains(path.string()); }

void walk_tree(const fs::path& root, const WalkSettings& settings,
               const std::function<Visit(const WalkItem&)>& visit) {
  std::error_code ec;
  const auto root_status = fs::status(root, ec);
  if (ec || !fs::exists(root_status)) {
    visit(WalkItem{root, 0, fs::file_type::none, true});
    return;
  }
  const WalkItem first{root, 0, root_status.type(), false};
  if (visit(first) != Visit::Continue || !first.is_dir() || settings.max_depth == 0) return;

  auto enter = [&](const fs::path& dir, std::size_t child_depth, std::vector<Frame>& stack) -> bool {
    if (settings.skip_pseudo_file_systems && is_pseudo_mount_point(dir)) return true;
    Frame frame;
    frame.depth = child_depth;
    if (!read_folder(dir, frame.children)) {
      return visit(WalkItem{dir, child_depth - 1, fs::file_type::none, true}) != Visit::Quit;
    }
    stack.push_back(std::move(frame));
    return true;
  };

  std::vector<Frame> stack;
  if (!enter(root, 1, stack)) return;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children.size()) {
      stack.pop_back();
      continue;
    }
    Child child = std::move(top.children[top.next++]);
    const std::size_t depth = top.depth;
    const WalkItem item{std::move(child.path), depth, child.type, false};
    const Visit answer = visit(item);
    if (answer == Visit::Quit) return;
    if (answer == Visit::Continue && item.is_dir() && depth < settings.max_depth) {
      if (!enter(item.path, depth + 1, stack)) return;
    }
  }
}

}  // namespace commands
