// The walker enters each folder relative to its parent's handle, never by its whole path: a
// folder swapped for a link after its parent was read is not entered, a tree deeper than
// PATH_MAX is walked to its bottom, and a folder closed on the way down is opened again only
// as the same folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "services/scan_walk.h"
#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using common::Json;
using testsupport::FaultFs;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

struct Walked {
  std::set<std::string> names;   // entries' names, error items left out
  std::set<std::string> errors;  // paths of error items, relative to the root
  std::size_t deepest = 0;
  std::size_t longest_path = 0;
};

Walked walk(const fs::path& root, platform::FileSystem& files,
            const std::function<void(const commands::WalkItem&)>& also = {}) {
  Walked out;
  commands::walk_tree(
      root, {},
      [&](const commands::WalkItem& item) {
        if (item.error) {
          out.errors.insert(item.path.lexically_relative(root).string());
          return commands::Visit::Continue;
        }
        out.names.insert(item.path.filename().string());
        out.deepest = std::max(out.deepest, item.depth);
        out.longest_path = std::max(out.longest_path, item.path.native().size());
        if (item.is_regular()) {
          EXPECT_TRUE(commands::walk_status(item, true)) << item.path.filename();
        }
        if (also) also(item);
        return commands::Visit::Continue;
      },
      files);
  return out;
}

// root/top.txt, root/a/mid.txt and root/a/b/inside.txt, each holding "needle", and
// outside/secret.txt beside the root.
struct SwapTree {
  TempDir dir;
  fs::path root = dir.path() / "root";
  fs::path folder = root / "a" / "b";  // the folder swapped
  SwapTree() {
    write_file(root / "top.txt", "needle\n");
    write_file(root / "a" / "mid.txt", "needle\n");
    write_file(folder / "inside.txt", "needle\n");
    write_file(dir.path() / "outside" / "secret.txt", "needle\n");
  }
  // Puts a link to the outside folder where the folder was.
  void swap() const {
    fs::rename(folder, dir.path() / "parked");
    fs::create_directory_symlink(dir.path() / "outside", folder);
  }
};

std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A chain of `levels` folders below `root`, each named with 200 'd', with "level.txt" in each
// and "bottom-needle.txt" at the bottom: a whole path longer than PATH_MAX, so the tree is made
// and removed relative to each folder.
class DeepTree {
 public:
  DeepTree(const fs::path& root, int levels) : root_(root), levels_(levels) {
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels; ++i) {
      EXPECT_EQ(::mkdirat(dir, kName.c_str(), 0700), 0);
      const int next = ::openat(dir, kName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(dir);
      dir = next;
      make_file(dir, "level.txt");
    }
    make_file(dir, "bottom-needle.txt");
    ::close(dir);
  }
  ~DeepTree() {
    fds_.push_back(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels_; ++i) {
      fds_.push_back(::openat(fds_.back(), kName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    ::unlinkat(fds_.back(), "bottom-needle.txt", 0);
    while (fds_.size() > 1) {
      ::unlinkat(fds_.back(), "level.txt", 0);
      ::close(fds_.back());
      fds_.pop_back();
      ::unlinkat(fds_.back(), kName.c_str(), AT_REMOVEDIR);
    }
    ::close(fds_.back());
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  static inline const std::string kName = std::string(200, 'd');

 private:
  static void make_file(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_EQ(::write(fd, "needle\n", 7), 7);
    ::close(fd);
  }

  fs::path root_;
  int levels_;
  std::vector<int> fds_;
};

std::set<std::string> event_names(testsupport::TestServices& t, const std::string& event, const std::string& key) {
  std::set<std::string> out;
  for (const auto& [name, payload] : t.handle->events_copy()) {
    if (name != event) continue;
    for (const auto& entry : payload.at(key)) out.insert(entry.at("name").get<std::string>());
  }
  return out;
}

}  // namespace

TEST(WalkDescent, AFolderSwappedForALinkAfterItsParentWasReadIsNotEntered) {
  SwapTree tree;
  FaultFs files;
  files.after_folder_read = [&](const fs::path& read) {
    if (read == tree.root / "a") tree.swap();
  };
  const Walked walked = walk(tree.root, files);
  EXPECT_EQ(walked.names, (std::set<std::string>{"root", "top.txt", "a", "mid.txt", "b"}));
  EXPECT_EQ(walked.errors, (std::set<std::string>{"a/b"}));
}

TEST(WalkDescent, AFolderSwappedWhileItIsVisitedIsNotEnteredOnTheHost) {
  SwapTree tree;
  const Walked walked = walk(tree.root, platform::host_file_system(), [&](const commands::WalkItem& item) {
    if (item.path == tree.folder) tree.swap();
  });
  EXPECT_FALSE(walked.names.contains("secret.txt"));
  EXPECT_EQ(walked.errors, (std::set<std::string>{"a/b"}));
}

TEST(WalkDescent, ContentSearchFindsNoOutsideFileThroughASwappedFolder) {
  SwapTree tree;
  auto files = std::make_shared<FaultFs>();
  files->after_folder_read = [&](const fs::path& read) {
    if (read == tree.root / "a") tree.swap();
  };
  testsupport::TestServices t(files);
  const auto answer = testsupport::call(t.services, "search_file_content",
                                        {{"taskId", 1u}, {"root", tree.root.string()}, {"pattern", "needle"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(testsupport::answer_tree(answer), (Json{{"total", 2}, {"cancelled", false}}));
  EXPECT_EQ(event_names(t, "content-search-partial", "results"), (std::set<std::string>{"top.txt", "mid.txt"}));
}

TEST(WalkDescent, ATreeDeeperThanPathMaxIsWalkedToItsBottom) {
  TempDir dir;
  const std::size_t before = open_descriptors();
  {
    DeepTree deep(dir.path(), 25);
    const Walked walked = walk(dir.path(), platform::host_file_system());
    EXPECT_EQ(walked.errors, std::set<std::string>{});
    EXPECT_TRUE(walked.names.contains("bottom-needle.txt"));
    EXPECT_EQ(walked.deepest, 26u);
    EXPECT_GT(walked.longest_path, static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(open_descriptors(), before);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(WalkDescent, NameAndContentSearchesReachTheBottomOfATreeDeeperThanPathMax) {
  TempDir dir;
  DeepTree deep(dir.path(), 25);
  const std::string root = dir.path().string();
  struct Case {
    const char* command;
    Json args;
    const char* event;
    const char* key;
  };
  const Case cases[] = {
      {"search_files",
       {{"searchId", 1u},
        {"root", root},
        {"options", {{"pattern", "bottom"}, {"max_depth", 40u}, {"include_hidden", false}}}},
       "search-files-partial",
       "entries"},
      {"search_file_content",
       {{"taskId", 2u}, {"root", root}, {"pattern", "needle"}, {"maxDepth", 40u}},
       "content-search-partial",
       "results"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    testsupport::TestServices t;
    const auto answer = testsupport::call(t.services, c.command, c.args);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(event_names(t, c.event, c.key).contains("bottom-needle.txt"));
    for (const auto& [name, payload] : t.handle->events_copy()) {
      if (name != c.event) continue;
      for (const auto& entry : payload.at(c.key)) {
        if (entry.at("name") == "bottom-needle.txt") {
          EXPECT_GT(entry.at("path").get<std::string>().size(), static_cast<std::size_t>(PATH_MAX));
        }
      }
    }
  }
}

// Below ten open folders the outer ones are closed; coming back, the walk opens each again
// from the folder it leaves, else by names from the root, and never a different folder.
TEST(WalkDescent, AFolderClosedOnTheWayDownIsOpenedAgainOnlyAsItself) {
  struct Case {
    const char* what;
    bool replace_outer;  // the outermost chain folder replaced by a new one of the same name
    std::set<std::string> errors;
  };
  const Case cases[] = {
      {"its child moved away: reopened by names", false, {}},
      {"replaced: not walked again",
       true,
       {"d0", "d0/d1", "d0/d1/d2", "d0/d1/d2/d3", "d0/d1/d2/d3/d4", "d0/d1/d2/d3/d4/d5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path root = dir.path() / "root";
    fs::path chain = root;
    for (int level = 0; level < 15; ++level) {
      chain /= "d" + std::to_string(level);
      write_file(chain / ("f" + std::to_string(level) + ".txt"), "");
    }
    const fs::path d6 = root / "d0/d1/d2/d3/d4/d5/d6";
    bool moved = false;
    const Walked walked = walk(root, platform::host_file_system(), [&](const commands::WalkItem& item) {
      if (moved || item.path.filename() != "f14.txt") return;
      moved = true;
      fs::rename(d6, dir.path() / "moved-d6");  // ".." from it no longer leads back
      if (c.replace_outer) {
        fs::rename(root / "d0", dir.path() / "old-d0");
        write_file(root / "d0" / "new.txt", "");
      }
    });
    EXPECT_TRUE(moved);
    EXPECT_EQ(walked.errors, c.errors);
    EXPECT_FALSE(walked.names.contains("new.txt"));
    EXPECT_TRUE(walked.names.contains("f14.txt"));
  }
}

// Every "needle" file of the deep tree is one copy: those deeper than PATH_MAX are hashed and
// dated too, opened folder by folder from the root after the walk.
TEST(WalkDescent, DuplicatesBelowPathMaxJoinTheirGroup) {
  TempDir dir;
  DeepTree deep(dir.path(), 25);
  testsupport::TestServices t;
  const auto answer = testsupport::call(t.services, "find_duplicates", {{"taskId", 4u}, {"root", dir.path().string()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(testsupport::answer_tree(answer), (Json{{"total_groups", 1}, {"cancelled", false}}));
  std::size_t files = 0;
  std::size_t longest = 0;
  for (const auto& [name, payload] : t.handle->events_copy()) {
    if (name == "duplicates-progress" && payload.at("phase") == "hash") {
      EXPECT_EQ(payload.at("candidates_total"), 26u);
    }
    if (name != "duplicates-partial") continue;
    for (const auto& group : payload.at("groups")) {
      for (const auto& file : group.at("files")) {
        ++files;
        longest = std::max(longest, file.at("path").get<std::string>().size());
        EXPECT_GT(file.at("modified").get<double>(), 0.0) << file.at("path");
      }
    }
  }
  EXPECT_EQ(files, 26u);
  EXPECT_GT(longest, static_cast<std::size_t>(PATH_MAX));
}
