/*
 * Checks how a path and its file status become a FileEntry, and how that record is written to and
 * read from JSON. file_entry_from_status is tested on made-up statuses, so times and sizes can be
 * chosen freely. file_entry_at gets its status through the file system seam, so a real folder and
 * forced errors are used there. The record tests fix the key order, the wording of read errors,
 * and the match between the two ways of writing.
 */
#include "services/file_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/fault_fs.h"
#include "support/json_records.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using commands::EntryRules;
using commands::FileEntry;

struct stat status_of(mode_t type, off_t size, time_t modified) {
  // The permission bits are mixed in, so the kind of file must be picked out of the mode and not
  // compared with it as a whole.
  struct stat st {};
  st.st_mode = type | 0644;
  st.st_size = size;
  st.st_mtim.tv_sec = modified;
  // The fraction is as large as it can be, so rounding up instead of dropping it would make every
  // expected time one second too late.
  st.st_mtim.tv_nsec = 999'999'999;
  return st;
}

TEST(FileEntryFromStatus, OneRuleForNameTimeSizeAndKind) {
  const struct Case {
    const char* label;
    std::string path;
    struct stat status;
    // Left empty, the rules ask for the defaults: a folder is shown as a folder, and invalid bytes
    // in the path are replaced.
    EntryRules rules;
    // The expected fields are name, path, is_dir, size, modified and kind. Times before 1970 come
    // out as 0: with seconds of -1 and the fraction above, the time is just short of the epoch and
    // still gives 0.
    FileEntry want;
  } cases[] = {
      {"a file",
       "/home/u/Report.PDF",
       status_of(S_IFREG, 1234, 1'700'000'000),
       {},
       {"Report.PDF", "/home/u/Report.PDF", false, 1234, 1'700'000'000, "pdf"}},
      {"a folder keeps its own size",
       "/home/u/Photos",
       status_of(S_IFDIR, 4096, 86'400),
       {},
       {"Photos", "/home/u/Photos", true, 4096, 86'400, "folder"}},
      {"a folder taken as a file",
       "/home/u/clip.mp4",
       status_of(S_IFDIR, 4096, 5),
       {.as_file = true},
       {"clip.mp4", "/home/u/clip.mp4", false, 4096, 5, "video"}},
      {"the epoch itself", "/e.txt", status_of(S_IFREG, 0, 0), {}, {"e.txt", "/e.txt", false, 0, 0, "text"}},
      {"a time before the epoch",
       "/old.txt",
       status_of(S_IFREG, 1, -1),
       {},
       {"old.txt", "/old.txt", false, 1, 0, "text"}},
      {"a time long before the epoch",
       "/older.txt",
       status_of(S_IFREG, 1, -2'208'988'800),
       {},
       {"older.txt", "/older.txt", false, 1, 0, "text"}},
      {"the root has no name", "/", status_of(S_IFDIR, 4096, 7), {}, {"", "/", true, 4096, 7, "folder"}},
      {"a last \"..\" is no name",
       "/home/u/..",
       status_of(S_IFDIR, 1, 7),
       {},
       {"", "/home/u/..", true, 1, 7, "folder"}},
      {"trailing separators and \".\" are not names",
       "/home/u/Docs/./",
       status_of(S_IFDIR, 1, 7),
       {},
       {"Docs", "/home/u/Docs/./", true, 1, 7, "folder"}},
      {"a bare relative name", "notes.md", status_of(S_IFREG, 3, 7), {}, {"notes.md", "notes.md", false, 3, 7, "text"}},
      {"invalid UTF-8 in name and path",
       "/d\xff/a\xfe.jpg",
       status_of(S_IFREG, 2, 7),
       {},
       {"a\xEF\xBF\xBD.jpg", "/d\xEF\xBF\xBD/a\xEF\xBF\xBD.jpg", false, 2, 7, "image"}},
      {"a path kept as given",
       "/d\xff/a\xfe.jpg",
       status_of(S_IFREG, 2, 7),
       {.path_as_given = true},
       {"a\xEF\xBF\xBD.jpg", "/d\xff/a\xfe.jpg", false, 2, 7, "image"}},
  };
  for (const auto& c : cases) {
    // Each invalid byte becomes U+FFFD, which is the three bytes EF BF BD. With path_as_given the
    // path keeps its raw bytes, but the name is still converted.
    EXPECT_EQ(commands::file_entry_from_status(c.path, c.status, c.rules), c.want) << c.label;
  }
}

TEST(FileEntryAt, ReadsTheMetadataThroughTheSeamWithLinksFollowed) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "Music/song.mp3", "la la");
  // Only a status that follows the link reports a folder here, so is_dir and kind below prove that
  // it was followed.
  fs::create_directory_symlink(dir.path() / "Music", dir.path() / "link");
  const std::string song = (dir.path() / "Music/song.mp3").string();
  const std::string link = (dir.path() / "link").string();

  testsupport::FaultFs files;
  const auto entry = commands::file_entry_at(song, files);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "song.mp3");
  EXPECT_EQ(entry->size, 5u);
  EXPECT_EQ(entry->kind, "audio");
  // The file was written just now, so its exact time is unknown and the test only asks for one
  // after the epoch.
  EXPECT_GT(entry->modified, 0u);

  const auto through_link = commands::file_entry_at(link, files);
  ASSERT_TRUE(through_link);
  EXPECT_TRUE(through_link->is_dir);
  EXPECT_EQ(through_link->kind, "folder");

  EXPECT_FALSE(commands::file_entry_at((dir.path() / "gone").string(), files));
  // The same path worked above, so the failure now shows that the metadata comes through the seam
  // and that an error gives no entry.
  files.fail_every(testsupport::Call::Status, EACCES);
  EXPECT_FALSE(commands::file_entry_at(song, files));
}

TEST(FileEntryRecord, WritesKeysInDeclarationOrder) {
  // The output is compared as text, so a changed order of the fields would fail even with equal
  // values.
  FileEntry e{"a.txt", "/d/a.txt", false, 3, 1700000000, "text"};
  EXPECT_EQ(common::Json(e).dump(),
            R"({"name":"a.txt","path":"/d/a.txt","is_dir":false,"size":3,"modified":1700000000,"kind":"text"})");
}

TEST(FileEntryRecord, ReadingIsStrict) {
  // The closing brace is left out so that a case can either close the object or add another field
  // first.
  const std::string full = R"({"name":"a","path":"/a","is_dir":false,"size":1,"modified":2,"kind":"other")";
  struct Case {
    std::string json, expected;
  };
  const Case cases[] = {
      {full + "}", "<read>"},
      {full + R"(,"extra":[1,2]})", "<read>"},
      {R"({"name":"a","path":"/a","is_dir":false,"size":1,"modified":2})", "missing field `kind`"},
      {R"({"name":"a","path":"/a","is_dir":"no","size":1,"modified":2,"kind":"x"})",
       "invalid type: string \"no\", expected a boolean"},
      {R"({"name":"a","path":"/a","is_dir":false,"size":-1,"modified":2,"kind":"x"})",
       "invalid value: integer `-1`, expected u64"},
      {"[]", "invalid length 0, expected struct FileEntry with 6 elements"},
      {"\"a\"", "invalid type: string \"a\", expected struct FileEntry"},
  };
  // An unknown field is ignored, while a missing or mistyped one is an error. A size of -1 is
  // refused and does not wrap round to a huge number.
  for (const auto& c : cases) EXPECT_EQ(testsupport::record_complaint<FileEntry>(c.json), c.expected) << c.json;
}

TEST(FileEntryRecord, DirectTextIsTheTreeDumpByteForByte) {
  // The newline and the control character both need escapes in JSON, which is where the two
  // writers could most easily differ.
  testsupport::expect_direct_text_is_tree_dump(
      std::vector<FileEntry>{{"a\nb", "/d/a\nb", true, 0, 0, "folder"}, {"\x01", "/\x01", false, 9, 1, "x"}});
}

}  // namespace
