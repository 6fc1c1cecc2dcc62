#include "services/scan_walk.h"
#include "platform/file_ops.h"
#include "platform/errno_code.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace commands {
namespace fs = std::filesystem;
namespace {

// One folder read ahead of the walk (see ReadAhead).
struct AheadSlot {
  enum class State { Queued, Reading, Read, Gone };
  std::shared_ptr<const platform::OpenFolder> parent;  // held until the read ends
  std::size_t index = 0;                               // the folder's entry in `parent`
  std::size_t depth = 0;                               // the parent's: deeper ones come sooner
  State state = State::Queued;
  bool live = true;  // counted among the folders read ahead until the walk is done with it
  std::vector<platform::FolderEntry> entries;
  std::optional<platform::FolderId> id;  // nothing: the read failed
};

// A folder of a frame that the walk will enter, and its read ahead once queued.
struct Ahead {
  std::size_t index = 0;
  std::shared_ptr<AheadSlot> slot;
};

struct Frame {
  std::shared_ptr<platform::OpenFolder> folder;
  std::size_t next = 0;
  std::size_t depth = 0;                 // depth of the entries
  std::optional<platform::FolderId> id;  // recorded when the walk closes the folder
  std::vector<Ahead> ahead;              // its folders to enter, when the walk reads ahead
  std::size_t queued = 0;                // those of `ahead` queued or passed
  std::size_t reached = 0;               // those of `ahead` the walk has come to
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

// How many folders a walk reads ahead at most: queued, being read, or read and not yet reached.
constexpr std::size_t kReadAheadFolders = 16;
// The most readers of one walk, each a task of the data-parallel pool for the whole walk.
constexpr int kReaders = 4;
// The handles a folder read ahead leaves free for the walk: it needs two at most at once.
constexpr std::size_t kWalkRoom = 2;

// Reads folders ahead of the walk on the data-parallel pool. The walk queues them in the order
// it will reach them; a reader takes the one the walk reaches first, opens it relative to its
// held parent without following a link, reads it whole, records its device and inode and closes
// it. Reads run only while their handles and the walk's stay within `kMaxOpenFolders`. The
// readers wait for work between reads rather than end, so the pool's workers do not spin
// looking for new tasks, and end with the walk.
class ReadAhead {
 public:
  struct Read {
    std::vector<platform::FolderEntry> entries;
    platform::FolderId id;
  };

  ReadAhead(platform::FileSystem& files, std::shared_ptr<OpenCount> count, std::function<void(const fs::path&)> ready)
      : files_(files),
        count_(std::move(count)),
        ready_(std::move(ready)),
        readers_(std::clamp(tbb::this_task_arena::max_concurrency() - 1, 1, kReaders)),
        walker_(std::this_thread::get_id()) {}
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Drops what is queued, ends the readers and waits for the reads under way.
  ~ReadAhead() {
    drop_queued();
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    work_.notify_all();
    tasks_.wait();
  }

  // The folders queued, being read or read and not yet reached. Only the walk's calls change
  // the count.
  std::size_t live() const { return live_; }

  // Queues the folder of entry `index` of `parent`, whose entries are at `depth`; its read
  // waits for `start`.
  std::shared_ptr<AheadSlot> queue(std::shared_ptr<const platform::OpenFolder> parent, std::size_t index,
                                   std::size_t depth) {
    auto slot = std::make_shared<AheadSlot>();
    slot->parent = std::move(parent);
    slot->index = index;
    slot->depth = depth;
    std::lock_guard lock(mutex_);
    queued_.push_back(slot);
    ++live_;
    return slot;
  }

  // Lets the readers take what is queued: wakes one waiting, else starts one more.
  void start() {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      if (queued_.empty()) return;
      if (waiting_ > 0) {
        wake = true;
      } else if (started_ < readers_) {
        ++started_;
        tasks_.run([this] { read_queued(); });
      }
    }
    if (wake) work_.notify_one();
  }

  // The walk has reached the slot's folder: what was read; nothing when the read has not ended
  // (the walk reads the folder itself rather than wait for a reader that a busy machine may
  // not run soon; a read under way is dropped when it ends) or failed.
  // `ended` tells whether the read had ended.
  std::optional<Read> take(const std::shared_ptr<AheadSlot>& slot, bool& ended) {
    std::shared_ptr<const platform::OpenFolder> parent;  // let go outside the lock
    std::lock_guard lock(mutex_);
    leave(*slot);
    ended = slot->state == AheadSlot::State::Read;
    if (slot->state == AheadSlot::State::Queued) {
      unqueue(slot);
      parent = std::move(slot->parent);
      return std::nullopt;
    }
    if (slot->state != AheadSlot::State::Read || !slot->id) return std::nullopt;
    slot->state = AheadSlot::State::Gone;
    return Read{std::move(slot->entries), *slot->id};
  }

  // The walk will not enter the slot's folder.
  void drop(const std::shared_ptr<AheadSlot>& slot) {
    std::shared_ptr<const platform::OpenFolder> parent;
    std::lock_guard lock(mutex_);
    leave(*slot);
    if (slot->state == AheadSlot::State::Queued) {
      unqueue(slot);
      parent = std::move(slot->parent);
    } else if (slot->state == AheadSlot::State::Read) {
      slot->state = AheadSlot::State::Gone;
      slot->entries = {};
    }
  }

  // Drops the slot when its read has not started; false when it has.
  bool drop_unstarted(const std::shared_ptr<AheadSlot>& slot) {
    std::shared_ptr<const platform::OpenFolder> parent;
    std::lock_guard lock(mutex_);
    if (slot->state != AheadSlot::State::Queued) return false;
    leave(*slot);
    unqueue(slot);
    parent = std::move(slot->parent);
    return true;
  }

  // Lets go of the parents that queued folders hold; false when none is queued.
  bool drop_queued() {
    std::vector<std::shared_ptr<AheadSlot>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(queued_);
      for (auto& slot : dropped) {
        leave(*slot);
        slot->state = AheadSlot::State::Gone;
      }
    }
    for (auto& slot : dropped) slot->parent.reset();
    return !dropped.empty();
  }

  // Returns once the walk's handles, those of the reads under way and `more` fit within
  // `kMaxOpenFolders`.
  void await_room(std::size_t more) {
    const auto fits = [&] { return count_->open + reading_ + more <= kMaxOpenFolders; };
    if (fits()) return;
    std::unique_lock lock(mutex_);
    await(lock, fits);
  }

 private:
  // On a worker, for the whole walk: reads queued folders, the one the walk reaches first each
  // time, and waits while there is none or no handle for it.
  void read_queued() {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == walker_) {
      --started_;  // the walk's own thread, waiting for the pool: it cannot wait for work as well
      return;
    }
    for (;;) {
      if (ending_) return;
      if (queued_.empty() || !take_handle()) {
        ++waiting_;
        work_.wait(lock);
        --waiting_;
        continue;
      }
      auto first = std::min_element(queued_.begin(), queued_.end(), [](const auto& a, const auto& b) {
        return a->depth != b->depth ? a->depth > b->depth : a->index < b->index;
      });
      std::shared_ptr<AheadSlot> slot = std::move(*first);
      queued_.erase(first);
      slot->state = AheadSlot::State::Reading;
      const bool more = !queued_.empty() && waiting_ > 0;
      lock.unlock();
      if (more) work_.notify_one();  // the next waiting reader takes the next folder
      std::vector<platform::FolderEntry> entries;
      std::optional<platform::FolderId> id;
      try {
        auto read = files_.read_folder_in(*slot->parent, slot->parent->entries[slot->index].name);
        if (read) {
          id = platform::folder_id(*read);
          entries = std::move(read->entries);
        }
      } catch (...) {
        id.reset();  // the walk reads it itself
      }
      const fs::path path = ready_ ? slot->parent->path / slot->parent->entries[slot->index].name : fs::path();
      lock.lock();
      --reading_;            // its handle is closed
      slot->parent.reset();  // under the lock: a walk that awaits room sees the parent let go
      slot->state = AheadSlot::State::Read;
      slot->entries = std::move(entries);
      slot->id = id;
      if (walk_waits_) done_.notify_one();
      if (ready_) {
        lock.unlock();
        ready_(path);
        lock.lock();
      }
    }
  }

  // Under `lock`: waits for a read to end until `ready`.
  template <class Ready>
  void await(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
      walk_waits_ = true;
      done_.wait(lock);
      walk_waits_ = false;
    }
  }

  // Under the lock: one more handle for a read, when it leaves `kWalkRoom` free for the walk.
  bool take_handle() {
    if (count_->open + reading_ + 1 + kWalkRoom > kMaxOpenFolders) return false;
    ++reading_;
    return true;
  }

  // Under the lock: the walk is done with the slot.
  void leave(AheadSlot& slot) {
    if (!slot.live) return;
    slot.live = false;
    --live_;
  }

  void unqueue(const std::shared_ptr<AheadSlot>& slot) {
    queued_.erase(std::find(queued_.begin(), queued_.end(), slot));
    slot->state = AheadSlot::State::Gone;
  }

  platform::FileSystem& files_;
  std::shared_ptr<OpenCount> count_;
  std::function<void(const fs::path&)> ready_;  // `WalkSettings::read_ahead_ready`
  const int readers_;
  const std::thread::id walker_;
  std::mutex mutex_;
  std::condition_variable work_;  // something queued, or the walk ends
  std::condition_variable done_;  // a read ended
  std::vector<std::shared_ptr<AheadSlot>> queued_;
  std::size_t live_ = 0;                 // changed under the lock, read by the walk without it
  int started_ = 0;                      // readers started
  int waiting_ = 0;                      // readers waiting for work
  bool walk_waits_ = false;              // the walk waits for a read
  bool ending_ = false;                  // the walk ends: the readers too
  std::atomic<std::size_t> reading_{0};  // handles of reads under way
  tbb::task_group tasks_;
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
    may_read_ahead_ = settings.read_ahead && files.reads_in_parallel();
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
    std::shared_ptr<AheadSlot> slot = reached(stack_.back(), index);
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
      return enter(name, depth + 1, std::move(slot));
    }
    if (slot) {
      ahead_->drop(slot);
      fill();
    }
    return true;
  }

  // Reads the folder `name` of the top folder, relative to it and without following a link
  // (a folder swapped for a link since the read is not entered), and pushes it. A folder read
  // ahead (`slot`) is taken when the folder opened now by its name is the one read.
  bool enter(const std::string& name, std::size_t child_depth, std::shared_ptr<AheadSlot> slot) {
    const std::shared_ptr<platform::OpenFolder> parent = stack_.back().folder;
    const fs::path& dir = item_.path;
    if (pseudo_points_.contains(dir.string())) {
      if (slot) ahead_->drop(slot);
      return true;
    }
    make_room(1);
    if (slot) {
      bool ended = false;
      auto read = ahead_->take(slot, ended);
      // How often the readers are ahead of the walk, over about the last eight folders.
      ended_mean_ += ((ended ? 1.0 : 0.0) - ended_mean_) / 8;
      if (read) {
        auto opened = files_.open_folder_in(*parent, name);
        if (opened && platform::folder_id(*opened) == read->id) {
          opened->entries = std::move(read->entries);
          return push(std::move(opened), dir, child_depth);
        }
      }
    }
    return push(files_.read_folder_in(*parent, name), dir, child_depth);
  }

  bool push(error::Result<platform::OpenFolder, std::error_code>&& read, const fs::path& dir, std::size_t child_depth) {
    if (!read) {
      fill();
      return visit_(error_item(dir, child_depth - 1)) != Visit::Quit;
    }
    stack_.push_back({hold(std::move(read).value()), 0, child_depth, std::nullopt, {}, 0, 0});
    if (may_read_ahead_) {
      // A mean over the last few folders (about the last eight count), each counted as at most
      // twice the mark, so that it takes a run of large folders, not one huge one, to pass it.
      const double entries = static_cast<double>(stack_.back().folder->entries.size());
      entries_mean_ += (std::min(entries, 2 * settings_.read_ahead_entries) - entries_mean_) / 8;
      // Readers that fall behind (a busy machine) only take time from the walk; now and then
      // a folder is read ahead still, to find out whether they keep up again.
      const bool keep_up = ended_mean_ >= 0.5 || ++behind_ % 16 == 0;
      if (entries_mean_ >= settings_.read_ahead_entries && keep_up) {
        // Made on the first folder to read ahead: a walk of small folders needs no reader.
        if (!ahead_) ahead_ = std::make_unique<ReadAhead>(files_, count_, settings_.read_ahead_ready);
        plan_ahead(stack_.back());
      }
    }
    fill();
    return true;
  }

  // The folders of a frame just read that the walk will enter unless the visitor skips them:
  // those the read gives as folders, above the depth limit, not pseudo file systems.
  void plan_ahead(Frame& frame) {
    if (frame.depth >= settings_.max_depth) return;
    const auto& entries = frame.folder->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].type != fs::file_type::directory) continue;
      if (!pseudo_points_.empty() && pseudo_points_.contains((frame.folder->path / entries[i].name).string())) continue;
      frame.ahead.push_back({i, nullptr});
    }
  }

  // Queues the next folders to read ahead while fewer than `kReadAheadFolders` are: those of
  // the top frame first, then of the frames below it that are open, each in its order.
  void fill() {
    if (!ahead_) return;
    bool queued = false;
    for (auto frame = stack_.rbegin(); frame != stack_.rend(); ++frame) {
      if (!frame->folder->fd.valid()) continue;
      frame->queued = std::max(frame->queued, frame->reached);
      for (; frame->queued < frame->ahead.size() && ahead_->live() < kReadAheadFolders; ++frame->queued) {
        Ahead& next = frame->ahead[frame->queued];
        next.slot = ahead_->queue(frame->folder, next.index, frame->depth);
        queued = true;
      }
    }
    if (queued || ahead_->live() > 0) ahead_->start();
  }

  // The read ahead of entry `index` of `frame` when one was planned; the walk comes to it now.
  static std::shared_ptr<AheadSlot> reached(Frame& frame, std::size_t index) {
    if (frame.reached == frame.ahead.size() || frame.ahead[frame.reached].index != index) return nullptr;
    return std::move(frame.ahead[frame.reached++].slot);
  }

  // Pops the top folder and opens the new top again if the walk closed it; a folder that
  // cannot be opened again as the same folder is visited as an error item and left too.
  bool leave() {
    std::shared_ptr<platform::OpenFolder> left = pop();
    while (!stack_.empty() && !stack_.back().folder->fd.valid()) {
      if (reopen_top(*left)) break;
      const Frame& lost = stack_.back();
      if (visit_(error_item(lost.folder->path, lost.depth - 1)) == Visit::Quit) return false;
      left = pop();
    }
    fill();
    return true;
  }

  // Drops the reads ahead of a frame's folders that have not started, which hold the frame's
  // folder; they are not queued again.
  void drop_unstarted(Frame& frame) {
    if (!ahead_) return;
    for (std::size_t i = frame.reached; i < frame.queued; ++i) {
      auto& slot = frame.ahead[i].slot;
      if (slot && ahead_->drop_unstarted(slot)) slot.reset();
    }
  }

  // Pops the top frame, dropping what it still has read ahead (a folder lost on the way back
  // leaves entries unvisited), and answers its folder.
  std::shared_ptr<platform::OpenFolder> pop() {
    Frame& top = stack_.back();
    for (std::size_t i = top.reached; i < top.ahead.size(); ++i) {
      if (top.ahead[i].slot) ahead_->drop(top.ahead[i].slot);
    }
    std::shared_ptr<platform::OpenFolder> folder = std::move(top.folder);
    stack_.pop_back();
    return folder;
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
      if (ahead_ && ahead_->drop_queued()) continue;
      if (settings_.await_holders) {
        settings_.await_holders();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    if (ahead_) ahead_->await_room(more);
  }

  bool close_unheld() {
    for (std::size_t i = 1; i + 1 < stack_.size(); ++i) {
      Frame& frame = stack_[i];
      if (!frame.folder->fd.valid()) continue;
      if (frame.folder.use_count() > 1) drop_unstarted(frame);
      // Only this thread hands out holds, so a folder held by the stack alone stays so.
      if (frame.folder.use_count() == 1) {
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
  std::unique_ptr<ReadAhead> ahead_;  // set when the walk reads ahead; ends before the stack
  bool may_read_ahead_ = false;       // `WalkSettings::read_ahead` where the seam allows it
  double ended_mean_ = 1;             // of the folders read ahead lately, those read in time
  std::size_t behind_ = 0;            // folders read while the readers fell behind
  double entries_mean_ = 0;           // of the folders read lately, when the walk reads ahead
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
