// The stores under ~/.sorvanta never keep a request waiting on their lock across processes: a
// FIFO planted as a lock file is refused at once, a lock another program holds makes the store
// busy, and a store folder that cannot be written is still read.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ai_classify/tags_store.h"
#include "commands/index/remove_index_root.h"
#include "commands/trash/move_to_trash.h"
#include "services/index_registry.h"
#include "platform/file_ops.h"
#include "support/fault_fs.h"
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

// Trashes a file, which moves whatever becomes of its record: what the log says of the record
// after "not written: ".
std::string trash_a_file(const fs::path& home) {
  static int made = 0;
  const fs::path path = home / "work" / ("doc" + std::to_string(++made) + ".txt");
  write_file(path, "x");
  testsupport::FaultFs files;
  EXPECT_EQ(outcome(commands::move_to_trash(path.string(), files)), "ok");
  EXPECT_FALSE(fs::exists(path)) << "the move is done";
  const auto logged = files.logged();
  if (logged.size() != 1) return "logged " + std::to_string(logged.size()) + " lines";
  const std::string marker = "not written: ";
  const auto at = logged[0].find(marker);
  return at == std::string::npos ? logged[0] : logged[0].substr(at + marker.size());
}

// A registry holding the root "/r" alone.
commands::VectorIndexState one_root() {
  commands::IndexRegistry registry;
  registry.adopt_files(platform::shared_host_file_system());
  registry.roots = {"/r"};
  return commands::make_vector_index_state(std::move(registry));
}

// Removes the root: the answer's error, or "ok" with no root left. A failure leaves the root
// registered.
std::string remove_root(const fs::path&) {
  auto state = one_root();
  const auto status = commands::remove_index_root(state, "/r");
  if (status) {
    EXPECT_TRUE(status->indexed_roots.empty());
    return "ok";
  }
  EXPECT_EQ(state->registry.roots, std::vector<std::string>{"/r"}) << "the root stays registered";
  return status.error();
}

// Adds a root: "ok" or the error; a failure leaves it unregistered.
std::string add_root(const fs::path&) {
  auto state = one_root();
  const auto added = state->registry.add_root("/s");
  if (added) return "ok";
  EXPECT_EQ(state->registry.roots, std::vector<std::string>{"/r"}) << "nothing is registered";
  return added.error();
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
    {".sorvanta/index_roots.json.lock", "the list of indexed folders", "", add_root},
};

class StoreLocks : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-locks"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::ScopedEnv data_env_{"XDG_DATA_HOME", nullptr};

  // The store's lock file, none there yet (two rows share the list's).
  fs::path lock_of(const Store& store) const {
    const fs::path lock = home_.path() / store.lock;
    fs::create_directories(lock.parent_path());
    fs::remove(lock);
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

// While a removal waits for the list of indexed folders that another program holds, the index
// state stays free for status and search requests; the removal goes on once the list is let go.
TEST_F(StoreLocks, WaitingForTheListOfIndexedFoldersLeavesTheIndexStateFree) {
  testsupport::ScopedLockWait patient(std::chrono::minutes(1));
  const fs::path lock = lock_of(kStores[2]);
  auto other = std::make_unique<testsupport::HeldElsewhere>(lock);
  ASSERT_TRUE(other->held());
  auto state = one_root();
  std::atomic<bool> answered{false};
  std::string answer;
  std::thread removal([&] {
    const auto status = commands::remove_index_root(state, "/r");
    answer = status ? "ok" : status.error();
    answered = true;
  });
  while (!answered && testsupport::lock_waiters(lock) == 0) std::this_thread::yield();
  const bool waiting = !answered;
  const bool state_free = state->mutex.try_lock();
  if (state_free) state->mutex.unlock();
  other.reset();
  removal.join();
  EXPECT_TRUE(waiting) << "the removal waits for the list";
  EXPECT_TRUE(state_free) << "the index state's lock is free meanwhile";
  EXPECT_EQ(answer, "ok");
  EXPECT_EQ(testsupport::read_file(home_.path() / ".sorvanta/index_roots.json"), "[]");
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
