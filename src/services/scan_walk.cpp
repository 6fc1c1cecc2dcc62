#include "services/scan_walk.h"
#include "platform/file_ops.h"
#include "platform/errno_code.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace commands {
namespace fs = std::filesystem;
namespace {

struct Frame {
  std::shared_ptr<platform::OpenFolder> folder;
  std::size_t next = 0;
  std::size_t depth = 0;                 // depth of the entries
  std::optional<platform::FolderId> id;  // recorded when the walk closes the folder
};

fs::file_type type_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISLNK(mode)) return fs::file_type::symlink;
  if (S_ISBLK(mode)) return fs::file_type::block;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  return fs::file_type::unknown;
}

// An error item: a folder that could not be read, or a root that does not exist.
WalkItem error_item(const fs::path& path, std::size_t depth) {
  WalkItem item;
  item.path = path;
  item.depth = depth;
  item.error = true;
  return item;
}

// The pseudo file systems' mount points in the mount table of `files`; none when it cannot be read.
std::set<std::string> pseudo_mount_points(platform::FileSystem& files) {
  return platform::pseudo_mount_points(files.mounts().value_or(std::vector<platform::MountEntry>{}));
}

}  // namespace

bool is_pseudo_mount_point(const fs::path& path, platform::FileSystem& files) {
  return pseudo_mount_points(files).contains(path.string());
}

error::Result<struct stat, std::error_code> walk_status(const WalkItem& item, bool follow_links) {
  if (item.files == nullptr) return error::err(platform::errno_code(EBADF));
  if (item.folder) return item.files->status_in(*item.folder, item.folder->entries[item.index].name, follow_links);
  return item.files->status(item.path, follow_links);
}

namespace {

// The count of open folder handles of one walk, shared with the folders it hands out.
struct OpenCount {
  std::atomic<std::size_t> open{0};
};

// The walk's stack of folders, with at most `kMaxOpenFolders` handles open, held ones included.
// The root and the folder being visited (the top) are always open; every other folder is
// entered relative to its parent's handle.
class FolderStack {
 public:
  FolderStack(const WalkSettings& settings, const std::function<Visit(const WalkItem&)>& visit,
              platform::FileSystem& files)
      : settings_(settings), visit_(visit), files_(files) {
    if (settings.skip_pseudo_file_systems) pseudo_points_ = pseudo_mount_points(files);
  }

  // Reads the root (links followed) and pushes it; an unreadable root is visited as an error
  // item. False when the visitor quits.
  bool enter_root(const fs::path& root) {
    if (pseudo_points_.contains(root.string())) return true;
    return push(files_.read_folder(root), root, 1);
  }

  // Visits the entries in pre-order; false when the visitor quits.
  bool run() {
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.folder->entries.size()) {
        if (!leave()) return false;
        continue;
      }
      const std::size_t index = top.next++;
      const bool go_on = visit_entry(top.folder, index, top.depth);
      if (!go_on) return false;
    }
    return true;
  }

 private:
  // Visits one entry and enters it when it is a folder to enter; false when the visitor quits.
  // The item is one object reused for every entry, so its path keeps its storage.
  bool visit_entry(const std::shared_ptr<platform::OpenFolder>& folder, std::size_t index, std::size_t depth) {
    const auto type = entry_type(*folder, index);
    const std::string& name = folder->entries[index].name;
    if (settings_.wants_name && type != fs::file_type::directory && !settings_.wants_name(name)) return true;
    if (settings_.file_paths || type == fs::file_type::directory) {
      item_.path = folder->path;
      item_.path /= name;
    } else {
      item_.path.clear();
    }
    item_.depth = depth;
    item_.type = type;
    item_.folder = folder;
    item_.index = index;
    const Visit answer = visit_(item_);
    item_.folder.reset();  // the stack alone holds the folder again
    if (answer == Visit::Quit) return false;
    if (answer == Visit::Continue && item_.is_dir() && depth < settings_.max_depth) return enter(name, depth + 1);
    return true;
  }

  // Reads the folder `name` of the top folder, relative to it and without following a link
  // (a folder swapped for a link since the read is not entered), and pushes it.
  bool enter(const std::string& name, std::size_t child_depth) {
    const std::shared_ptr<platform::OpenFolder> parent = stack_.back().folder;
    const fs::path& dir = item_.path;
    if (pseudo_points_.contains(dir.string())) return true;
    make_room(1);
    return push(files_.read_folder_in(*parent, name), dir, child_depth);
  }

  bool push(error::Result<platform::OpenFolder, std::error_code>&& read, const fs::path& dir, std::size_t child_depth) {
    if (!read) return visit_(error_item(dir, child_depth - 1)) != Visit::Quit;
    stack_.push_back({hold(std::move(read).value()), 0, child_depth, std::nullopt});
    return true;
  }

  // Pops the top folder and opens the new top again if the walk closed it; a folder that
  // cannot be opened again as the same folder is visited as an error item and left too.
  bool leave() {
    std::shared_ptr<platform::OpenFolder> left = std::move(stack_.back().folder);
    stack_.pop_back();
    while (!stack_.empty() && !stack_.back().folder->fd.valid()) {
      if (reopen_top(*left)) return true;
      const Frame& lost = stack_.back();
      if (visit_(error_item(lost.folder->path, lost.depth - 1)) == Visit::Quit) return false;
      left = std::move(stack_.back().folder);
      stack_.pop_back();
    }
    return true;
  }

  // Opens the closed top folder again: by ".." from the folder just left while that is still
  // open, else by names down from the nearest open folder below; each step must find the
  // folder it closed (same device and inode).
  bool reopen_top(const platform::OpenFolder& left) {
    make_room(2);
    Frame& top = stack_.back();
    if (left.fd.valid()) {
      auto up = files_.open_folder_in(left, "..");
      if (up && top.id && platform::folder_id(*up) == top.id) return adopt(top, std::move(*up));
    }
    std::size_t open = stack_.size() - 1;
    while (!stack_[open].folder->fd.valid()) --open;  // the root stays open
    std::optional<platform::OpenFolder> step;
    for (std::size_t i = open + 1; i < stack_.size(); ++i) {
      const platform::OpenFolder& from = step ? *step : *stack_[i - 1].folder;
      auto next = files_.open_folder_in(from, stack_[i].folder->path.filename().native());
      if (!next || !stack_[i].id || platform::folder_id(*next) != stack_[i].id) return false;
      step = std::move(next).value();
    }
    return adopt(top, std::move(*step));
  }

  bool adopt(Frame& frame, platform::OpenFolder&& opened) {
    frame.folder->fd = std::move(opened.fd);
    ++count_->open;
    return true;
  }

  // A folder whose open handle is counted until it is closed or the last holder lets go.
  std::shared_ptr<platform::OpenFolder> hold(platform::OpenFolder&& read) {
    ++count_->open;
    return std::shared_ptr<platform::OpenFolder>(new platform::OpenFolder(std::move(read)),
                                                 [count = count_](platform::OpenFolder* folder) {
                                                   const bool was_open = folder->fd.valid();
                                                   delete folder;  // closed before another may open
                                                   if (was_open) --count->open;
                                                 });
  }

  fs::file_type entry_type(const platform::OpenFolder& folder, std::size_t index) {
    const auto& entry = folder.entries[index];
    if (entry.type != fs::file_type::unknown) return entry.type;
    auto st = files_.status_in(folder, entry.name, false);
    return st ? type_of_mode(st->st_mode) : fs::file_type::not_found;
  }

  // Until `more` handles may open: closes the outermost folders that only the stack holds
  // (never the root or the top), else waits for the holders of the others to let go.
  void make_room(std::size_t more) {
    while (count_->open + more > kMaxOpenFolders) {
      if (close_unheld()) continue;
      if (settings_.await_holders) {
        settings_.await_holders();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }

  bool close_unheld() {
    for (std::size_t i = 1; i + 1 < stack_.size(); ++i) {
      Frame& frame = stack_[i];
      // Only this thread hands out holds, so a folder held by the stack alone stays so.
      if (frame.folder->fd.valid() && frame.folder.use_count() == 1) {
        frame.id = platform::folder_id(*frame.folder);
        frame.folder->close();
        --count_->open;
        return true;
      }
    }
    return false;
  }

  const WalkSettings& settings_;
  const std::function<Visit(const WalkItem&)>& visit_;
  platform::FileSystem& files_;
  std::set<std::string> pseudo_points_;  // mount points not entered
  std::shared_ptr<OpenCount> count_ = std::make_shared<OpenCount>();
  std::vector<Frame> stack_;
  WalkItem item_{{}, 0, fs::file_type::none, false, nullptr, 0, &files_};
};

}  // namespace

void walk_tree(const fs::path& root, const WalkSettings& settings, const std::function<Visit(const WalkItem&)>& visit,
               platform::FileSystem& files) {
  const auto root_status = files.status(root, true);
  if (!root_status) {
    visit(error_item(root, 0));
    return;
  }
  const WalkItem first{root, 0, type_of_mode(root_status->st_mode), false, nullptr, 0, &files};
  if (visit(first) != Visit::Continue || !first.is_dir() || settings.max_depth == 0) return;
  FolderStack stack(settings, visit, files);
  if (stack.enter_root(root)) stack.run();
}

}  // namespace commands
