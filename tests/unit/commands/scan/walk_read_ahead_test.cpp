// A walk that reads folders ahead on the pool visits exactly what the serial walk visits, in the
// same order; a folder read ahead is taken only when the walk finds the same folder there, and
// nothing read ahead outlives the walk.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/scan_walk.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// The seam of FaultFs over the host, letting walks read ahead.
class ReadsAheadFs : public FaultFs {
 public:
  bool reads_in_parallel() const override { return true; }
};

// One visited item, relative to the walk's root.
struct AheadSeen {
  std::string path;
  std::size_t depth = 0;
  fs::file_type type = fs::file_type::none;
  bool error = false;
  bool status = false;  // its metadata could be read relative to its folder
  bool operator==(const AheadSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AheadSeen& item) {
  return out << item.path << " depth " << item.depth << " type " << static_cast<int>(item.type)
             << (item.error ? " error" : "") << (item.status ? "" : " no status");
}

// Walks `root` and lists what is visited; folders named "skip*" are skipped.
std::vector<AheadSeen> ahead_listing(const fs::path& root, commands::WalkSettings settings, platform::FileSystem& files,
                                     const std::function<void(const commands::WalkItem&)>& also = {}) {
  std::vector<AheadSeen> seen;
  commands::walk_tree(
      root, settings,
      [&](const commands::WalkItem& item) {
        seen.push_back({item.path.lexically_relative(root).string(), item.depth, item.type, item.error,
                        !item.error && static_cast<bool>(commands::walk_status(item, false))});
        if (also) also(item);
        if (item.is_dir() && item.path.filename().string().starts_with("skip")) return commands::Visit::Skip;
        return commands::Visit::Continue;
      },
      files);
  return seen;
}

void make_ahead_deep(const fs::path& root) {
  fs::path chain = root;
  for (int level = 0; level < 15; ++level) {
    chain /= "d" + std::to_string(level);
    write_file(chain / ("f" + std::to_string(level) + ".txt"), "");
  }
}

void make_ahead_wide(const fs::path& root) {
  for (int folder = 0; folder < 40; ++folder) {
    const fs::path dir = root / ("w" + std::to_string(folder));
    for (int file = 0; file < 5; ++file) write_file(dir / ("f" + std::to_string(file) + ".txt"), "");
    for (int sub = 0; sub < 2; ++sub) write_file(dir / ("s" + std::to_string(sub)) / "inner.txt", "");
  }
}

void make_ahead_empty(const fs::path& root) {
  for (int folder = 0; folder < 10; ++folder) fs::create_directories(root / ("e" + std::to_string(folder)) / "inner");
  write_file(root / "only.txt", "");
}

// root/a/b/inside.txt beside root/a/mid.txt and root/top.txt, outside/secret.txt beside root.
void make_ahead_swap(const fs::path& root) {
  write_file(root / "top.txt", "");
  write_file(root / "a" / "mid.txt", "");
  write_file(root / "a" / "b" / "inside.txt", "");
  write_file(root.parent_path() / "outside" / "secret.txt", "");
}

bool ahead_workers() { return tbb::this_task_arena::max_concurrency() > 1; }

// Waits for a flag that another thread sets.
class AheadLatch {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace

TEST(WalkReadAhead, VisitsWhatTheSerialWalkVisitsInTheSameOrder) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& root)> make;
    std::function<void(FaultFs& files, const fs::path& root)> faults;
    std::size_t max_depth = std::numeric_limits<std::size_t>::max();
    double read_ahead_entries = 0;  // every folder, however small
    std::function<void(const commands::WalkItem& item, const fs::path& root)> on_visit = {};
  };
  const auto none = [](FaultFs&, const fs::path&) {};
  const Case cases[] = {
      {"deep", make_ahead_deep, none},
      {"wide", make_ahead_wide, none},
      {"wide, depth limit", make_ahead_wide, none, 2},
      {"empty folders", make_ahead_empty, none},
      {"big folders, read ahead once those read are big on average",
       [](const fs::path& root) {
         for (int folder = 0; folder < 3; ++folder) {
           const fs::path big = root / ("big" + std::to_string(folder));
           fs::create_directories(big);
           for (int file = 0; file < 200; ++file) std::ofstream(big / ("g" + std::to_string(file)));
           for (int sub = 0; sub < 6; ++sub) {
             const fs::path dir = big / ("sub" + std::to_string(sub));
             fs::create_directories(dir);
             for (int file = 0; file < 300; ++file) std::ofstream(dir / ("f" + std::to_string(file)));
           }
         }
       },
       none, std::numeric_limits<std::size_t>::max(), commands::WalkSettings{}.read_ahead_entries},
      {"skipped folders",
       [](const fs::path& root) {
         make_ahead_wide(root / "skip-me");
         make_ahead_wide(root / "keep");
       },
       none},
      {"unreadable folder", make_ahead_wide,
       [](FaultFs& files, const fs::path& root) {
         files.fail_when(Call::ReadFolder, [root](const fs::path& path, const fs::path&) -> std::error_code {
           if (path == root / "w7" || path == root / "w9" / "s1") return {EACCES, std::generic_category()};
           return {};
         });
       }},
      {"links to folders",
       [](const fs::path& root) {
         make_ahead_wide(root / "target");
         fs::create_directory_symlink(root / "target", root / "inside-link");
         make_ahead_wide(root.parent_path() / "outside");
         fs::create_directory_symlink(root.parent_path() / "outside", root / "outside-link");
       },
       none},
      // Swapped when the walk visits it, so after its parent was read whichever thread read it
      // (a swap at the parent's first read would differ from the walk's own later read).
      {"a folder swapped for a link after its parent was read", make_ahead_swap, none,
       std::numeric_limits<std::size_t>::max(), 0,
       [](const commands::WalkItem& item, const fs::path& root) {
         if (item.path != root / "a" / "b" || !item.is_dir()) return;
         fs::rename(root / "a" / "b", root.parent_path() / "parked");
         fs::create_directory_symlink(root.parent_path() / "outside", root / "a" / "b");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    commands::WalkSettings settings;
    settings.max_depth = c.max_depth;
    settings.read_ahead = true;
    settings.read_ahead_entries = c.read_ahead_entries;
    std::vector<AheadSeen> walks[2];
    for (const bool ahead : {false, true}) {
      TempDir dir;
      const fs::path root = dir.path() / "root";
      fs::create_directories(root);
      c.make(root);
      FaultFs serial;
      ReadsAheadFs parallel;
      FaultFs& files = ahead ? parallel : serial;
      c.faults(files, root);
      walks[ahead] = ahead_listing(root, settings, files, [&](const commands::WalkItem& item) {
        if (c.on_visit) c.on_visit(item, root);
      });
    }
    EXPECT_FALSE(walks[0].empty());
    EXPECT_EQ(walks[1], walks[0]);
  }
}

// The visit of the folder waits until it has been read ahead; the folder is swapped for another
// after that read (or left), or for a link before it.
TEST(WalkReadAhead, AFolderReadAheadIsTakenOnlyWhenTheWalkFindsTheSameFolder) {
  if (!ahead_workers()) GTEST_SKIP() << "no worker to read ahead";
  enum class Swap { None, ForAFolderAfterTheRead, ForALinkBeforeTheRead };
  struct Case {
    const char* what;
    Swap swap;
    std::set<std::string> inside;  // names visited below root/a/b
    bool error;                    // root/a/b visited as an error item
    unsigned reads;                // of root/a/b
  };
  const Case cases[] = {
      {"left as it was: not read again", Swap::None, {"inside.txt"}, false, 1},
      {"swapped for another folder: read again", Swap::ForAFolderAfterTheRead, {"new.txt"}, false, 2},
      {"swapped for a link once its parent was read: not entered", Swap::ForALinkBeforeTheRead, {}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path root = dir.path() / "root";
    make_ahead_swap(root);
    const fs::path folder = root / "a" / "b";
    ReadsAheadFs files;
    AheadLatch read_ahead;
    commands::WalkSettings settings;
    settings.read_ahead = true;
    settings.read_ahead_entries = 0;  // every folder, however small
    settings.read_ahead_ready = [&](const fs::path& read) {
      if (read != folder) return;
      if (c.swap == Swap::ForAFolderAfterTheRead) {
        fs::rename(folder, dir.path() / "parked");
        write_file(folder / "new.txt", "");
      }
      read_ahead.open();
    };
    files.after_folder_read = [&](const fs::path& read) {
      if (read != root / "a" || c.swap != Swap::ForALinkBeforeTheRead) return;
      fs::rename(folder, dir.path() / "parked");
      fs::create_directory_symlink(dir.path() / "outside", folder);
    };
    std::atomic<unsigned> reads_of_folder = 0;
    files.fail_when(Call::ReadFolder, [&](const fs::path& path, const fs::path&) -> std::error_code {
      if (path == folder) ++reads_of_folder;  // only the pool reads it before its visit, only the walk after
      return {};
    });
    std::set<std::string> inside;
    bool error = false;
    ahead_listing(root, settings, files, [&](const commands::WalkItem& item) {
      if (item.path == folder && !item.error) read_ahead.wait();
      if (item.path == folder && item.error) error = true;
      if (item.path.parent_path() == folder) inside.insert(item.path.filename().string());
    });
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(reads_of_folder, c.reads);
  }
}

// A read ahead is held on the pool while the visitor quits: the walk returns only after it.
TEST(WalkReadAhead, AWalkThatQuitsWaitsForItsReadsAhead) {
  if (!ahead_workers()) GTEST_SKIP() << "no worker to read ahead";
  TempDir dir;
  const fs::path root = dir.path() / "root";
  for (int folder = 0; folder < 30; ++folder) write_file(root / ("s" + std::to_string(folder)) / "f.txt", "");
  ReadsAheadFs files;
  std::mutex mutex;
  std::vector<std::string> log;
  const auto note = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    log.push_back(line);
  };
  AheadLatch held;
  AheadLatch release;
  AheadLatch quit;
  std::thread::id walker_id;
  bool one_held = false;
  files.fail_when(Call::ReadFolder, [&](const fs::path&, const fs::path&) -> std::error_code {
    note("read");
    return {};
  });
  files.after_folder_read = [&](const fs::path& read) {
    {
      std::lock_guard lock(mutex);
      if (read == root || std::this_thread::get_id() == walker_id || one_held) return;
      one_held = true;
    }
    held.open();
    release.wait();
    note("read ahead ended");
  };
  std::thread walker([&] {
    {
      std::lock_guard lock(mutex);
      walker_id = std::this_thread::get_id();
    }
    commands::WalkSettings settings;
    settings.read_ahead = true;
    settings.read_ahead_entries = 0;  // every folder, however small
    commands::walk_tree(
        root, settings,
        [&](const commands::WalkItem& item) {
          if (item.depth == 0) return commands::Visit::Continue;
          held.wait();
          quit.open();
          return commands::Visit::Quit;
        },
        files);
    note("walk returned");
  });
  quit.wait();
  release.open();
  walker.join();
  // No read starts after the walk, and the one held ends before it.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "walk returned");
  EXPECT_EQ(std::count(log.begin(), log.end(), "read ahead ended"), 1);
}

// Folders read ahead count among the walk's open folders.
TEST(WalkReadAhead, AtMostTenFoldersOpen) {
  TempDir dir;
  make_ahead_deep(dir.path() / "deep");
  make_ahead_wide(dir.path() / "wide");
  const auto open_folders = [&] {
    std::size_t n = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const auto target = fs::read_symlink(fd.path(), ec);
      if (!ec && target.native().starts_with(dir.path().native()) && fs::is_directory(target, ec)) ++n;
    }
    return n;
  };
  std::mutex mutex;
  std::size_t most = 0;
  const auto sample = [&] {
    const std::size_t now = open_folders();
    std::lock_guard lock(mutex);
    most = std::max(most, now);
  };
  ReadsAheadFs files;
  files.after_folder_read = [&](const fs::path&) { sample(); };  // the read's own handle still open
  commands::WalkSettings settings;
  settings.read_ahead = true;
  settings.read_ahead_entries = 0;
  const auto seen = ahead_listing(dir.path(), settings, files, [&](const commands::WalkItem&) { sample(); });
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const AheadSeen& item) { return item.status; }));
  EXPECT_LE(most, commands::kMaxOpenFolders);
}
