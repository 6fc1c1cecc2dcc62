// The trash journal: its exact text, and strict reading that makes a damaged file read as empty.
#include <thread>

#include <gtest/gtest.h>

#include "commands/trash/trash_journal.h"
#include "support/fault_fs.h"
#include "trash_fixture.h"

namespace {

using commands::TrashJournalEntry;
using commands::trash_native::Journal;
using testsupport::read_file;
using testsupport::write_file;
namespace native = commands::trash_native;

// Puts a journal on disk, through write_journal and update_journal or as raw text, and checks what
// read_journal makes of it. The fixture points HOME to a temporary folder, so each test starts
// without a journal, and journal() spells out the path that the code under test must arrive at by
// itself. Text that cannot be read as records gives an empty journal and is kept beside it under a
// .bad name.
class TrashJournal : public trashtest::TrashFixture {};

// The second size is 2^64 - 1, the largest a 64-bit unsigned number holds; read through a double
// or a signed type it would not come back the same.
const char* const kTwoRecords = R"([
  {
    "key": "a.txt",
    "original_path": "/x/a.txt",
    "name": "a.txt",
    "size": 5,
    "is_dir": false,
    "deleted_at": 1700000000123
  },
  {
    "key": "dir",
    "original_path": "/x/dir",
    "name": "dir",
    "size": 18446744073709551615,
    "is_dir": true,
    "deleted_at": 0
  }
])";

TEST_F(TrashJournal, WritesTheExactTextAndReadsItBack) {
  EXPECT_EQ(native::journal_path(), journal());
  const Journal records{{"a.txt", "/x/a.txt", "a.txt", 5, false, 1700000000123},
                        {"dir", "/x/dir", "dir", 18446744073709551615ull, true, 0}};
  ASSERT_TRUE(native::write_journal(records, platform::host_file_system()));
  // Compared as a whole, so the order of the keys, the two-space indent and the absence of a final
  // newline all belong to the format.
  EXPECT_EQ(read_file(journal()), kTwoRecords);
  const Journal back = native::read_journal(platform::host_file_system());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].size, 18446744073709551615ull);
  EXPECT_TRUE(back[1].is_dir);
  EXPECT_EQ(back[0].deleted_at, 1700000000123u);

  ASSERT_TRUE(native::write_journal({}, platform::host_file_system()));
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(TrashJournal, UnknownKeysAreSkipped) {
  // The unknown key comes first and holds an array, so the reader must step over a nested value
  // and still find the keys after it.
  write_file(journal(),
             R"([{"extra":[1],"key":"k","original_path":"/p/k","name":"k","size":1,"is_dir":false,"deleted_at":2}])");
  const Journal read = native::read_journal(platform::host_file_system());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].original_path, "/p/k");
}

TEST_F(TrashJournal, ADamagedJournalReadsAsEmptyAndIsSetAside) {
  // A record that lacks only deleted_at. The rows built on it leave that key out, give it twice or
  // give it a bad value, so each has a single defect.
  const std::string good = R"("key":"k","original_path":"/p/k","name":"k","size":1,"is_dir":false)";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"missing key", "[{" + good + "}]"},
      {"repeated key", "[{" + good + R"(,"deleted_at":2,"deleted_at":3}])"},
      {"wrong type", R"([{"key":"k","original_path":"/p/k","name":"k","size":"1","is_dir":false,"deleted_at":2}])"},
      {"negative number", "[{" + good + R"(,"deleted_at":-1}])"},
      {"not an array", "{}"},
      {"not JSON", "[{"},
      {"not UTF-8", "[\"\xff\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the .bad file of the case before, so the one read below is from this case.
    std::filesystem::remove_all(journal().parent_path());
    write_file(journal(), c.text);
    testsupport::FaultFs files;
    EXPECT_TRUE(native::read_journal(files).empty());
    EXPECT_EQ(read_file(journal().string() + ".bad"), c.text);
    ASSERT_EQ(files.logged().size(), 1u);
    EXPECT_NE(files.logged()[0].find("set aside"), std::string::npos);
  }
}

TEST_F(TrashJournal, OverlappingUpdatesKeepEveryRecord) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        // Keys such as "3-7" are unique across the threads, so the 8 * 10 records are all
        // distinct.
        const std::string key = std::to_string(t) + "-" + std::to_string(i);
        // Reading, changing and writing back must be one step. If two threads read the same
        // journal before either wrote, one record would be lost and the count would fall below 80.
        EXPECT_TRUE(native::update_journal(
            [&](Journal& journal) {
              journal.push_back({key, "/p/" + key, key, 0, false, 0});
              return true;
            },
            platform::host_file_system()));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(native::read_journal(platform::host_file_system()).size(), 80u);
}

TEST_F(TrashJournal, WithoutAHomeNothingIsWritten) {
  testsupport::ScopedEnv no_home("HOME", nullptr);
  // Cleared too, so that it cannot take the place of HOME.
  testsupport::ScopedEnv no_profile("USERPROFILE", nullptr);
  EXPECT_FALSE(native::journal_path());
  // Having nowhere to write counts as success, not as an error for the caller to handle.
  EXPECT_TRUE(native::write_journal({{"k", "/p/k", "k", 0, false, 0}}, platform::host_file_system()));
  EXPECT_TRUE(native::read_journal(platform::host_file_system()).empty());
}

}  // namespace
