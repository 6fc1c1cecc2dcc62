/*
 * Exercises the saved list of index roots through its real file in the test home, and through a
 * fault-injecting file system where a step has to fail. A registry is loaded from disk, changed by
 * add_root or remove_root, and each successful change is written at once, so the tests compare the
 * list in memory with the file's text. The tests share one file path, so those that use the real
 * file first remove its folder or write known content.
 */
#include "services/index_registry.h"

#include <gtest/gtest.h>

#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::ScopedEnv;
using testsupport::write_file;

TEST(IndexRegistryFile, MissingOrDamagedFileGivesAnEmptyRegistry) {
  const fs::path file = commands::IndexRegistry::registry_path();
  ASSERT_EQ(file, testsupport::test_home() / ".sorvanta" / "index_roots.json");
  fs::remove_all(file.parent_path());
  EXPECT_TRUE(commands::IndexRegistry::load_from_disk(platform::shared_host_file_system()).roots.empty());
  EXPECT_FALSE(fs::exists(file.parent_path())) << "loading creates nothing";

  // A damaged file is kept aside, so the next registration cannot destroy it.
  for (const char* text : {"{\"a\":1}", "[\"/a\", 3]", "[\"/a\"", "", "\"/a\"", "[\"/a\"] x"}) {
    // Clearing the folder also removes the previous round's ".bad" copy, so this round's copy gets
    // the plain ".bad" name again.
    fs::remove_all(file.parent_path());
    write_file(file, text);
    auto registry = commands::IndexRegistry::load_from_disk(platform::shared_host_file_system());
    EXPECT_TRUE(registry.roots.empty()) << text;
    EXPECT_TRUE(registry.loaded.empty());
    EXPECT_FALSE(fs::exists(file)) << text;
    EXPECT_EQ(read_file(fs::path(file.string() + ".bad")), text);
  }
  // The roots come back in file order, not sorted.
  write_file(file, "[\"/b\", \"/a\"]");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk(platform::shared_host_file_system()).roots,
            (std::vector<std::string>{"/b", "/a"}));
}

TEST(IndexRegistryFile, SavesAPrettyArrayWithoutTrailingNewline) {
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  commands::IndexRegistry registry;
  // A registry built directly, not by load_from_disk, is given its file system here, before its
  // first save.
  registry.adopt_files(platform::shared_host_file_system());
  registry.add_root("/Users/a/Docs");
  registry.add_root("/x/\"quoted\"");
  // Adding a root already in the list changes nothing: the array below still has two entries.
  registry.add_root("/Users/a/Docs");
  EXPECT_EQ(read_file(file), "[\n  \"/Users/a/Docs\",\n  \"/x/\\\"quoted\\\"\"\n]");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk(platform::shared_host_file_system()).roots, registry.roots);
  registry.remove_root("/Users/a/Docs");
  registry.remove_root("/x/\"quoted\"");
  EXPECT_EQ(read_file(file), "[]");
}

TEST(IndexRegistryFile, ASaveThatFailsAtAnyStepKeepsTheOldFileAndTheListInMemory) {
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  write_file(file, "[\n  \"/a\"\n]");
  for (const auto& c : testsupport::kReplaceFaults) {
    SCOPED_TRACE(c.what);
    auto files = std::make_shared<testsupport::FaultFs>();
    files->fail_every(c.call, c.errnum);
    // The load goes through the same failing file system and still reads "/a", because the faults
    // hit only the steps of replacing a file.
    auto registry = commands::IndexRegistry::load_from_disk(files);
    const auto added = registry.add_root("/b");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), "cannot write " + file.string() + ": " + c.text);
    // Without this rule the memory would hold "/a" and "/b" while the file held only "/a".
    EXPECT_EQ(registry.roots, std::vector<std::string>{"/a"}) << "a change not saved is not made";
    EXPECT_EQ(read_file(file), "[\n  \"/a\"\n]");
  }
}

TEST(IndexRegistryFile, InstancesSharingAHomeKeepEachOthersRoots) {
  using Roots = std::vector<std::string>;
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  auto first = commands::IndexRegistry::load_from_disk(
      platform::shared_host_file_system());  // two instances started together
  auto second = commands::IndexRegistry::load_from_disk(platform::shared_host_file_system());
  first.add_root("/a");
  // The second registry loaded an empty list before "/a" was saved. Its change is applied to what
  // the file holds now, ["/a"], giving ["/a", "/b"]; writing its own list would have lost "/a".
  second.add_root("/b");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk(platform::shared_host_file_system()).roots, (Roots{"/a", "/b"}));
  EXPECT_EQ(second.roots, (Roots{"/a", "/b"})) << "the list in memory becomes the file's";
  first.remove_root("/a");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk(platform::shared_host_file_system()).roots, Roots{"/b"});
  // The first registry never added "/b" itself; it picked it up from the file while removing "/a".
  EXPECT_EQ(first.roots, Roots{"/b"});
}

// Without HOME the list lives under /tmp, never in the working folder, and only in folders made
// for this user alone: one it cannot make its own (planted by another user, a link) is
// refused, and nothing is read from or written into it.
TEST(IndexRegistryFile, WithoutHomeItLivesInAPrivateFolderUnderTmp) {
  ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(commands::IndexRegistry::registry_path(), fs::path("/tmp/.sorvanta/index_roots.json"));
  // The folder stands in for /tmp/.sorvanta as made (or found) by someone; the host's /tmp is
  // never touched.
  const struct {
    const char* what;
    int make_dir;  // the error of making it
    int status;    // then of reading its status (0: not failed)
    const char* reason;
  } cases[] = {
      {"a folder that cannot be made", EACCES, 0, "Permission denied"},
      {"a link planted there", EEXIST, ELOOP, "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = std::make_shared<testsupport::FaultFs>();
    // Builds a predicate that fails only for the fallback folder and only with a nonzero error.
    // The error number is captured by value because the predicate is called after this lambda has
    // returned.
    const auto at_fallback = [](int errnum) {
      return [errnum](const fs::path& path, const fs::path&) {
        return path == "/tmp/.sorvanta" && errnum != 0 ? std::error_code(errnum, std::generic_category())
                                                       : std::error_code{};
      };
    };
    files->fail_when(testsupport::Call::MakeDir, at_fallback(c.make_dir));
    // The status matters once making the folder reports EEXIST: something is already there and
    // must be examined. In the first case EACCES already settles the refusal, so the status is
    // left unfailed.
    files->fail_when(testsupport::Call::Status, at_fallback(c.status));
    const std::string refusal = std::string("/tmp/.sorvanta is not a private folder: ") + c.reason;
    auto registry = commands::IndexRegistry::load_from_disk(files);
    EXPECT_TRUE(registry.roots.empty());
    // load_from_disk returns a registry and no error, so the refusal reaches the log; add_root
    // below returns the same text to its caller.
    EXPECT_EQ(files->logged(), std::vector<std::string>{refusal});
    const auto added = registry.add_root("/a");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), refusal);
    EXPECT_TRUE(registry.roots.empty());
    EXPECT_EQ(files->count(testsupport::Call::OpenRegular), 0u) << "nothing is read there";
    EXPECT_EQ(files->count(testsupport::Call::CreateTemporary), 0u) << "nothing is written there";
  }
}
