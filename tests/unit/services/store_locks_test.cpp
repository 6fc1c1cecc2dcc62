// The stores under ~/.sorvanta never keep a request waiting on their lock across processes: a
// FIFO planted as a lock file is refused at once, a lock another program holds makes the store
// busy, and a store folder that cannot be written is still read.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ai_classify/tags_store.h"
#include "commands/index/remove_index_root.h"
#include "commands/trash/move_to_trash.h"
#include "services/index_registry.h"
#include "support/lock_probe.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::write_file;

std::string add_tag(const fs::path&) {
  return outcome(ai_classify::add_tag("/work/a.txt", "Work", platform::host_file_system()));
}

std::string trash_a_file(const fs::path& home) {
  static int made = 0;
  const fs::path path = home / "work" / ("doc" + std::to_string(++made) + ".txt");
  write_file(path, "x");
  return outcome(commands::move_to_trash(path.string(), platform::host_file_system()));
}

// Removes a root, whose failure to save only reaches standard error: that line. The index
// state's lock must be free again.
std::string remove_root(const fs::path&) {
  commands::IndexRegistry registry;
  registry.adopt_files(platform::shared_host_file_system());
  registry.roots = {"/r"};
  auto state = commands::make_vector_index_state(std::move(registry));
  testing::internal::CaptureStderr();
  const auto status = commands::remove_index_root(state, "/r");
  std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(status.indexed_roots.empty());
  EXPECT_TRUE(state->mutex.try_lock()) << "the index state's lock is free";
  state->mutex.unlock();
  if (!reported.empty() && reported.back() == '\n') reported.pop_back();
  return reported;
}

// A request that takes a store's lock, and what its failure reads as.
struct Store {
  const char* lock;    // below the home
  const char* name;    // in the busy text
  const char* prefix;  // before the store's own error text
  std::string (*request)(const fs::path& home);
};

const Store kStores[] = {
    {".sorvanta/tags/tags.json.lock", "the tag store", "IO error: ", add_tag},
    {".sorvanta/trash_journal.json.lock", "the trash journal", "IO error: ", trash_a_file},
    {".sorvanta/index_roots.json.lock", "the list of indexed folders", "", remove_root},
};

class StoreLocks : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-locks"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::ScopedEnv data_env_{"XDG_DATA_HOME", nullptr};

  fs::path lock_of(const Store& store) const {
    const fs::path lock = home_.path() / store.lock;
    fs::create_directories(lock.parent_path());
    return lock;
  }
};

TEST_F(StoreLocks, AFifoAsTheLockFileIsRefusedInsteadOfWaitedOn) {
  for (const auto& store : kStores) {
    SCOPED_TRACE(store.lock);
    const fs::path lock = lock_of(store);
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    EXPECT_EQ(store.request(home_.path()),
              std::string(store.prefix) + "cannot lock " + lock.string() + ": not a regular file");
  }
}

TEST_F(StoreLocks, ALockAnotherProgramHoldsMakesTheStoreBusy) {
  testsupport::ScopedLockWait no_wait(std::chrono::milliseconds(0));
  for (const auto& store : kStores) {
    SCOPED_TRACE(store.lock);
    const fs::path lock = lock_of(store);
    testsupport::HeldElsewhere other(lock);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(store.request(home_.path()),
              std::string(store.prefix) + store.name + " is busy; try again later (" + lock.string() + " is locked)");
  }
}

// In a mount namespace of its own, the store's folder mounted read-only: what `get_tags` and
// `add_tag` answer, as "{tags}|{add_tag}", or "skip" where no namespace can be made.
std::string tags_in_read_only_folder(const fs::path& folder) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string answer = "skip";
    const char* at = folder.c_str();
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount(at, at, nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, at, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
      answer.clear();
      for (const auto& [tag, colour] : ai_classify::get_tags(platform::host_file_system()))
        answer += tag + "=" + colour + " ";
      answer += "|" + outcome(ai_classify::add_tag("/work/b.txt", "Home", platform::host_file_system()));
    }
    (void)!::write(out[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return answer;
}

TEST_F(StoreLocks, AStoreFolderThatCannotBeWrittenIsStillRead) {
  const fs::path folder = home_.path() / ".sorvanta/tags";
  write_file(folder / "tags.json", "{\n  \"Work\": [\n    \"/work/a.txt\"\n  ]\n}");
  const std::string answer = tags_in_read_only_folder(folder);
  if (answer == "skip") GTEST_SKIP() << "no mount namespace here (needs root)";
  EXPECT_EQ(answer,
            "Work=red |IO error: cannot lock " + (folder / "tags.json.lock").string() + ": Read-only file system");
}

}  // namespace
