/*
 * Tests a store that keeps one JSON value in one file, guarded by a lock file beside it named with
 * ".lock". A load takes the lock, parses the file and moves a damaged one aside; an update holds
 * the lock while it reads, changes and writes a temporary file that is then renamed over the old
 * one. FaultFs stands between the store and the disk, to make chosen calls fail or to run a check
 * at the moment of a call. The last test covers the paths of the program's own files under
 * different environments.
 */
#include "services/json_file_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "common/own_files.h"
#include "platform/file_lock.h"
#include "support/fault_fs.h"
#include "support/lock_probe.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using commands::JsonFileStore;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::lock_held_elsewhere;
using testsupport::read_file;
using testsupport::write_file;
using Strings = std::vector<std::string>;

namespace {

// The store as the program makes it, over `files`.
JsonFileStore store_at(const fs::path& path, platform::FileSystem& files = platform::host_file_system()) {
  return JsonFileStore(files, path, "the list");
}

// A seam that runs `act` just before a temporary file is renamed over the store's file.
void before_rename(FaultFs& files, std::function<void()> act) {
  // The predicate is used as a hook: it runs the action, then returns an empty error code, so the
  // rename itself goes ahead.
  files.fail_when(Call::Replace, [act = std::move(act)](const fs::path&, const fs::path&) {
    act();
    return std::error_code{};
  });
}

// Everything in `dir` but `keep`.
std::vector<std::string> others_in(const fs::path& dir, const fs::path& keep) {
  // Directory order is unspecified, so callers compare the result with a single name or erase the
  // lock file's name first.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path() != keep) names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace

TEST(JsonFileStore, SavesWholeFilesAndReadsThemBack) {
  testsupport::TempDir dir;
  const JsonFileStore store = store_at(dir.path() / "nested" / "list.json");
  // A missing file is a successful load with no value, which is distinct from an empty list and
  // from a damaged file.
  auto missing = store.load<Strings>();
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_FALSE(missing->value);
  EXPECT_FALSE(missing->set_aside);
  EXPECT_FALSE(fs::exists(dir.path() / "nested")) << "reading creates nothing";

  // The first save also makes the missing "nested" folder.
  ASSERT_TRUE(store.save(Strings{}));
  EXPECT_EQ(read_file(store.path()), "[]");
  ASSERT_TRUE(store.save(Strings{"/a", "/\xE5\x9B\xBE"}));
  EXPECT_EQ(read_file(store.path()), "[\n  \"/a\",\n  \"/\xE5\x9B\xBE\"\n]");
  auto loaded = store.load<Strings>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->value, (Strings{"/a", "/\xE5\x9B\xBE"}));
  // The lock file stays after the save; only the lock on it is released.
  EXPECT_EQ(others_in(store.path().parent_path(), store.path()), Strings{"list.json.lock"})
      << "no temporary file stays";
}

TEST(JsonFileStore, TwoThreadsUpdatingOneFileLoseNothing) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "shared.json";
  constexpr int kEach = 50;
  auto append = [&](const std::string& who) {
    const JsonFileStore store = store_at(path);  // a store of its own: the lock belongs to the file
    for (int i = 0; i < kEach; ++i) {
      // If the lock did not cover both read and write, two threads could read the same list and
      // the later rename would drop the other's entry. The total would then fall short of 2 * 50 =
      // 100.
      auto r = store.update<Strings>([&](Strings& list) { list.push_back(who + std::to_string(i)); });
      ASSERT_TRUE(r) << r.error();
    }
  };
  std::thread a(append, "a"), b(append, "b");
  a.join();
  b.join();
  auto loaded = store_at(path).load<Strings>();
  ASSERT_TRUE(loaded && loaded->value);
  EXPECT_EQ(loaded->value->size(), 2u * kEach);
  for (const char* who : {"a", "b"}) {
    Strings mine;
    for (const auto& s : *loaded->value) {
      if (s.rfind(who, 0) == 0) mine.push_back(s);
    }
    ASSERT_EQ(mine.size(), std::size_t{kEach}) << who;
    // The two threads may interleave in any way, but one thread's entries must keep the order in
    // which it appended them.
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(mine[i], who + std::to_string(i)) << "in order";
  }
}

TEST(JsonFileStore, ReadChangeWriteHoldsTheLockAcrossProcesses) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "tags" / "tags.json";
  const fs::path lock_path = path.string() + ".lock";
  // Writes hold it from before the read until after the rename.
  FaultFs files;
  // The hook runs in both the update and the save below, so each must still hold the lock at its
  // rename.
  before_rename(files, [&] { EXPECT_TRUE(lock_held_elsewhere(lock_path)); });
  const JsonFileStore store = store_at(path, files);
  auto updated = store.update<Strings>([&](Strings& list) {
    EXPECT_TRUE(lock_held_elsewhere(lock_path)) << "between the read and the write";
    list.push_back("/a");
  });
  ASSERT_TRUE(updated) << updated.error();
  ASSERT_TRUE(store.save(Strings{"/b"}));
  EXPECT_FALSE(lock_held_elsewhere(lock_path)) << "released after each access";

  // Reads take it too (a damaged file is set aside under it), through the seam; a missing file
  // is read as missing without it, and nothing is made.
  std::vector<fs::path> taken;
  // This hook records which lock is asked for and lets the call through.
  files.fail_when(Call::LockFile, [&](const fs::path& lock, const fs::path&) {
    taken.push_back(lock);
    return std::error_code{};
  });
  ASSERT_TRUE(JsonFileStore(files, path, "the tag store").load<Strings>());
  EXPECT_EQ(taken, std::vector<fs::path>{lock_path});
  taken.clear();
  const fs::path other = path.parent_path() / "other.json";
  auto missing = JsonFileStore(files, other, "the tag store").load<Strings>();
  ASSERT_TRUE(missing && !missing->value);
  // The load of other.json asked for no lock, so no other.json.lock appears in the folder either.
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(others_in(path.parent_path(), path), Strings{"tags.json.lock"});

  // A lock that cannot be taken fails the access and leaves the file alone.
  FaultFs refusing;
  // ENOLCK means locking itself failed, so even a read is refused. Errors that only say the lock
  // file cannot be made are treated differently for reads, as a later test shows.
  refusing.fail_every(Call::LockFile, ENOLCK);
  const JsonFileStore refused(refusing, path, "the tag store");
  auto not_updated = refused.update<Strings>([](Strings& list) { list.push_back("/c"); });
  auto not_loaded = refused.load<Strings>();
  // The condition is false only when both accesses failed.
  ASSERT_FALSE(not_updated || not_loaded);
  const std::string expected = "cannot lock " + lock_path.string() + ": No locks available";
  EXPECT_EQ(not_updated.error(), expected);
  EXPECT_EQ(not_loaded.error(), expected);
  EXPECT_EQ(read_file(path), "[\n  \"/b\"\n]");
}

TEST(JsonFileStore, ALockHeldElsewhereMakesTheStoreBusyInsteadOfWaitingOn) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "tags.json", lock_path = path.string() + ".lock";
  write_file(path, "[\n  \"/a\"\n]");
  const JsonFileStore store(platform::host_file_system(), path, "the tag store");
  const std::string busy = "the tag store is busy; try again later (" + lock_path.string() + " is locked)";
  // With a wait of zero the busy error comes at once, and the test does not sit out the normal
  // waiting time.
  testsupport::ScopedLockWait no_wait(std::chrono::milliseconds(0));
  {
    // The other holder lives only in this block; its end frees the lock for the update that
    // follows.
    testsupport::HeldElsewhere other(lock_path);
    ASSERT_TRUE(other.held());
    auto updated = store.update<Strings>([](Strings& list) { list.push_back("/b"); });
    auto loaded = store.load<Strings>();
    ASSERT_FALSE(updated || loaded);
    EXPECT_EQ(updated.error(), busy);
    EXPECT_EQ(loaded.error(), busy);
    EXPECT_EQ(read_file(path), "[\n  \"/a\"\n]");
  }
  EXPECT_TRUE(store.update<Strings>([](Strings& list) { list.push_back("/b"); })) << "free again";
}

TEST(JsonFileStore, ReadsGoOnWithoutTheLockWhereTheLockFileCannotBeMade) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "tags.json", lock_path = path.string() + ".lock";
  write_file(path, "[\n  \"/a\"\n]");
  struct Case {
    int errnum;
    const char* text;
  };
  // In a folder that cannot be written a reader can still be served, so load goes on unlocked. An
  // update is refused, since without the lock its read and write could interleave with another
  // program's.
  for (const Case& c : {Case{EACCES, "Permission denied"}, Case{EROFS, "Read-only file system"}}) {
    SCOPED_TRACE(c.text);
    FaultFs files;
    files.fail_every(Call::LockFile, c.errnum);
    const JsonFileStore store(files, path, "the tag store");
    auto loaded = store.load<Strings>();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->value, Strings{"/a"});
    auto updated = store.update<Strings>([](Strings& list) { list.push_back("/b"); });
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error(), "cannot lock " + lock_path.string() + ": " + c.text);
    EXPECT_EQ(read_file(path), "[\n  \"/a\"\n]");
  }
}

TEST(JsonFileStore, DamagedFilesAreSetAsideAndReportedNeverReplaced) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "roots.json";
  const JsonFileStore store = store_at(path);
  struct Case {
    std::string text, reason;
  };
  // The cases are a cut-off text, the wrong outer type, a wrong element type and excessive
  // nesting. In the first, the text is five characters long, so the parser reports the end of
  // input at column 6. In the last, 200 nested arrays exceed the limit of 128, although the text
  // is well-formed JSON.
  const Case cases[] = {
      {"[\"/a\"",
       "[json.exception.parse_error.101] parse error at line 1, column 6: syntax error while parsing array - "
       "unexpected end of input; expected ']'"},
      {"{\"a\":1}", "invalid type: map, expected a sequence"},
      {"[\"/a\", 3]", "invalid type: integer `3`, expected a string"},
      {std::string(200, '[') + std::string(200, ']'), "JSON nests deeper than 128 levels"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // The previous round moved the file away, so it is written anew; the set-aside copies stay and
    // use up their names.
    write_file(path, c.text);
    auto loaded = store.load<Strings>();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded->value);
    ASSERT_TRUE(loaded->set_aside);
    // The first copy is roots.json.bad, the second roots.json.bad.2, the third roots.json.bad.3:
    // an earlier copy is never overwritten.
    const fs::path expected = path.string() + (++n == 1 ? ".bad" : ".bad." + std::to_string(n));
    EXPECT_EQ(loaded->set_aside->moved_to, expected);
    EXPECT_EQ(loaded->set_aside->reason, c.reason);
    EXPECT_EQ(loaded->set_aside->report(path),
              "damaged file " + path.string() + " set aside as " + expected.string() + ": " + c.reason);
    EXPECT_EQ(read_file(expected), c.text) << "kept byte for byte";
    EXPECT_FALSE(fs::exists(path));
  }

  // An update of a damaged file keeps the damaged one too, then starts afresh.
  write_file(path, "not json");
  // The change is applied to an empty list here, so the new file holds only "/new".
  auto updated = store.update<Strings>([](Strings& list) { list.push_back("/new"); });
  ASSERT_TRUE(updated) << updated.error();
  ASSERT_TRUE(updated->set_aside);
  EXPECT_EQ(read_file(updated->set_aside->moved_to), "not json");
  EXPECT_EQ(read_file(path), "[\n  \"/new\"\n]");
}

TEST(JsonFileStore, AFileThatCannotBeReadIsAnErrorAndStays) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "folder.json";
  // A folder at the path makes the read fail with EISDIR. A failed read says nothing about the
  // content, so it must not count as damage and nothing is moved aside.
  fs::create_directory(path);
  const JsonFileStore store = store_at(path);
  auto loaded = store.load<Strings>();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "cannot read " + path.string() + ": Is a directory");
  auto updated = store.update<Strings>([](Strings& list) { list.push_back("x"); });
  EXPECT_FALSE(updated);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_FALSE(fs::exists(path.string() + ".bad"));
}

TEST(JsonFileStore, AProcessKilledBetweenWriteAndRenameLeavesTheOldFileWholeAndTheLockFree) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "roots.json";
  const std::string old_text = "[\n  \"/old\"\n]";
  write_file(path, old_text);
  const std::string new_text = "[\n  \"" + std::string(100000, 'n') + "\"\n]";

  // The write runs in a child process so that a real SIGKILL can end it at the rename. No
  // destructor or cleanup runs after that signal, which is why the temporary file is left behind.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FaultFs files;
    before_rename(files, [] { ::kill(::getpid(), SIGKILL); });
    const JsonFileStore store = store_at(path, files);
    (void)store.save_text(new_text);
    // _exit keeps the child, should it get this far, from running the rest of the test program;
    // the parent's WIFSIGNALED check would then fail.
    _exit(0);  // not reached
  }
  int status = 0;
  // The child must have ended before the lock and the files are examined.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_FALSE(lock_held_elsewhere(path.string() + ".lock")) << "the lock went with the process";
  EXPECT_EQ(read_file(path), old_text);
  auto leftovers = others_in(dir.path(), path);
  std::erase(leftovers, "roots.json.lock");
  ASSERT_EQ(leftovers.size(), 1u);
  // The temporary file is made in the store's own folder, so the rename stays within one file
  // system and can replace the old file in one step.
  EXPECT_EQ(leftovers[0].rfind(".roots.json.", 0), 0u);
  EXPECT_EQ(read_file(dir.path() / leftovers[0]), new_text) << "the new text was complete on disk";
  // A later load ignores the leftover file and reads the old list.
  auto loaded = store_at(path).load<Strings>();
  ASSERT_TRUE(loaded && loaded->value);
  EXPECT_EQ(*loaded->value, Strings{"/old"});
}

TEST(JsonFileStore, AFailedStepOfAWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "roots.json";
  const std::string old_text = "[\n  \"/old\"\n]";
  for (const auto& c : testsupport::kReplaceFaults) {
    SCOPED_TRACE(c.what);
    // Each fault starts from the same old text.
    write_file(path, old_text);
    FaultFs files;
    files.fail_every(c.call, c.errnum);
    const JsonFileStore store = store_at(path, files);
    auto updated = store.update<Strings>([](Strings& list) { list.push_back("/new"); });
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error(), "cannot write " + path.string() + ": " + c.text);
    auto saved = store.save(Strings{"/new"});
    ASSERT_FALSE(saved);
    // A save and an update that fail at the same step report the same error.
    EXPECT_EQ(saved.error(), updated.error());
    EXPECT_EQ(read_file(path), old_text) << "byte for byte";
    EXPECT_EQ(others_in(dir.path(), path), Strings{"roots.json.lock"}) << "no temporary file stays";
  }
}

TEST(OwnFiles, EachFileHasItsOwnFallbacks) {
  using common::OwnFile;
  struct Case {
    const char* home;
    const char* userprofile;
    OwnFile file;
    std::optional<fs::path> expected;
  };
  // The byte 0xFF never occurs in valid UTF-8.
  const char* not_unicode = "/h\xFF";
  // IndexRoots takes HOME even when it is not Unicode, ignores USERPROFILE and falls back to /tmp.
  // TrashJournal skips a HOME that is not Unicode, tries the profile, and has no path when neither
  // serves. Tags looks the same way but ends at /tmp. An empty HOME counts as set, so the path
  // becomes relative.
  const Case cases[] = {
      {"/h", nullptr, OwnFile::IndexRoots, "/h/.sorvanta/index_roots.json"},
      {nullptr, "/u", OwnFile::IndexRoots, "/tmp/.sorvanta/index_roots.json"},
      {not_unicode, nullptr, OwnFile::IndexRoots, fs::path(not_unicode) / ".sorvanta/index_roots.json"},
      {"/h", nullptr, OwnFile::TrashJournal, "/h/.sorvanta/trash_journal.json"},
      {nullptr, "/u", OwnFile::TrashJournal, "/u/.sorvanta/trash_journal.json"},
      {nullptr, nullptr, OwnFile::TrashJournal, std::nullopt},
      {not_unicode, nullptr, OwnFile::TrashJournal, std::nullopt},
      {"/h", "/u", OwnFile::Tags, "/h/.sorvanta/tags/tags.json"},
      {not_unicode, "/u", OwnFile::Tags, "/u/.sorvanta/tags/tags.json"},
      {nullptr, nullptr, OwnFile::Tags, "/tmp/.sorvanta/tags/tags.json"},
      {"", nullptr, OwnFile::Tags, ".sorvanta/tags/tags.json"},
  };
  for (const auto& c : cases) {
    testsupport::ScopedEnv home("HOME", c.home), userprofile("USERPROFILE", c.userprofile);
    EXPECT_EQ(common::own_file_path(c.file), c.expected)
        << (c.home ? c.home : "(no HOME)") << " " << static_cast<int>(c.file);
  }
}
