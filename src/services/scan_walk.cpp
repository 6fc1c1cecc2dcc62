#include "services/scan_walk.h"
#include "platform/file_ops.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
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
  std::size_t depth = 0;  // depth of the entries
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

// The pseudo file systems' mount points in the mount table of `files`; none when it cannot be read.
std::set<std::string> pseudo_mount_points(platform::FileSystem& files) {
  return platform::pseudo_mount_points(files.mounts().value_or(std::vector<platform::MountEntry>{}));
}

}  // namespace

bool is_pseudo_mount_point(const fs::path& path, platform::FileSystem& files) {
  return pseudo_mount_points(files).contains(path.string());
}

error::Result<struct stat, std::error_code> walk_status(const WalkItem& item, bool follow_links) {
  platform::FileSystem& files = item.files ? *item.files : platform::host_file_system();
  if (item.folder) return files.status_in(*item.folder, item.folder->entries[item.index].name, follow_links);
  return files.status(item.path, follow_links);
}

namespace {

// The count of open folder handles of one walk, shared with the folders it hands out.
struct OpenCount {
  std::atomic<std::size_t> open{0};
};

// The walk's stack of folders, with at most `kMaxOpenFolders` handles open, held ones included.
class FolderStack {
 public:
  FolderStack(const WalkSettings& settings, const std::function<Visit(const WalkItem&)>& visit,
              platform::FileSystem& files)
      : settings_(settings), visit_(visit), files_(files) {
    if (settings.skip_pseudo_file_systems) pseudo_points_ = pseudo_mount_points(files);
  }

  // Reads `dir` and pushes it; an unreadable folder is visited as an error item. False when
  // the visitor quits.
  bool enter(const fs::path& dir, std::size_t child_depth) {
    if (pseudo_points_.contains(dir.string())) return true;
    make_room();
    auto folder = files_.read_folder(dir);
    if (!folder) return visit_(WalkItem{dir, child_depth - 1, fs::file_type::none, true}) != Visit::Quit;
    stack_.push_back({hold(std::move(*folder)), 0, child_depth});
    return true;
  }

  // Visits the entries in pre-order; false when the visitor quits.
  bool run() {
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.folder->entries.size()) {
        stack_.pop_back();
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
    if (answer == Visit::Continue && item_.is_dir() && depth < settings_.max_depth) {
      const fs::path dir = item_.path;
      return enter(dir, depth + 1);
    }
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

  // Until one more handle may open: closes the outermost folders that only the stack holds,
  // else waits for the holders of the others to let go.
  void make_room() {
    while (count_->open >= kMaxOpenFolders) {
      if (close_unheld()) continue;
      if (settings_.await_holders) {
        settings_.await_holders();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }

  bool close_unheld() {
    for (auto& frame : stack_) {
      // Only this thread hands out holds, so a folder held by the stack alone stays so.
      if (frame.folder->fd.valid() && frame.folder.use_count() == 1) {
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
    visit(WalkItem{root, 0, fs::file_type::none, true});
    return;
  }
  const WalkItem first{root, 0, type_of_mode(root_status->st_mode), false, nullptr, 0, &files};
  if (visit(first) != Visit::Continue || !first.is_dir() || settings.max_depth == 0) return;
  FolderStack stack(settings, visit, files);
  if (stack.enter(root, 1)) stack.run();
}

}  // namespace commands
