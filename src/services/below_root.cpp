/*
 * Reaches a path by opening its folders one inside the other from the root's handle, which the
 * constructor keeps; open and status both go through parent_of, and fall back to the whole path
 * when it answers nothing.
 */
#include "services/below_root.h"

#include "platform/file_ops.h"

namespace commands {

BelowRoot::BelowRoot(const std::filesystem::path& root, platform::FileSystem& files)
    : root_(root.native()), files_(files) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (auto folder = files_.read_folder(root_)) {
    // Just the handle is needed later, so the listing is not kept for the object's life.
    folder->entries = {};
    folder_ = std::move(folder).value();
  }
}

std::optional<error::Result<BelowRoot::Parent, std::error_code>> BelowRoot::parent_of(std::string_view path) const {
  const std::size_t start = root_ == "/" ? 1 : root_.size() + 1;
  // The separator check keeps siblings out: for root "/home/me" start is 9, and "/home/meow/x" has
  // "o" at index 8.
  if (!folder_ || path.size() <= start || !path.starts_with(root_) || path[start - 1] != '/') return std::nullopt;
  Parent parent{std::nullopt, &*folder_, {}};
  std::string_view rest = path.substr(start);
  for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    auto next = files_.open_folder_in(parent.folder(), std::string(rest.substr(0, slash)));
    if (!next) return error::err(next.error());
    // The folder above is let go only now, since the open had to go through it. For root "/data",
    // "/data/a/b.txt" opens "a" and leaves the name "b.txt".
    parent.opened = std::move(next).value();
    rest.remove_prefix(slash + 1);
  }
  parent.name = rest;
  return parent;
}

error::Result<platform::RegularFile, std::error_code> BelowRoot::open(std::string_view path) const {
  auto parent = parent_of(path);
  if (!parent) return files_.open_walked(std::filesystem::path(path));
  if (!*parent) return error::err(parent->error());
  return files_.open_walked_in(parent->value().folder(), parent->value().name);
}

error::Result<struct stat, std::error_code> BelowRoot::status(std::string_view path) const {
  auto parent = parent_of(path);
  if (!parent) return files_.status(std::filesystem::path(path), true);
  if (!*parent) return error::err(parent->error());
  return files_.status_in(parent->value().folder(), parent->value().name, true);
}

}  // namespace commands
