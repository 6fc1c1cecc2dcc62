/*
 * Checks the capped text preview that read_text_file returns. A regular file of up to 1,048,576
 * bytes comes back whole; a longer one is cut to its first 524,288 bytes and gets kPreviewNotice
 * at the end. Bytes that are not valid UTF-8 turn into U+FFFD, and folders, pipes and devices give
 * an error without waiting.
 */
#include "commands/files/read_text_file.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using commands::read_text_file;

// `count` copies of `c` followed by `tail`.
std::string repeat(std::size_t count, char c, std::string_view tail = {}) {
  std::string s(count, c);
  // Copies tail, so a view of a temporary, as in the nested calls below, only has to last until
  // this call returns.
  s.append(tail);
  return s;
}

TEST(ReadTextFile, NoticeIsFortyNineBytes) { EXPECT_EQ(commands::kPreviewNotice.size(), 49u); }

TEST(ReadTextFile, WholeUpToOneMebibyteThenCut) {
  testsupport::TempDir dir;
  const std::string exact(1048576, 'a');
  testsupport::write_file(dir.path() / "exact.txt", exact);
  auto r = read_text_file((dir.path() / "exact.txt").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), exact);

  // 524,288 + 524,289 = 1,048,577 bytes, one more than the limit. The cut falls exactly where b
  // turns into c, so a single c in the answer would show an off-by-one.
  testsupport::write_file(dir.path() / "over.txt", repeat(524288, 'b', repeat(524289, 'c')));
  r = read_text_file((dir.path() / "over.txt").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), repeat(524288, 'b', commands::kPreviewNotice));
}

TEST(ReadTextFile, InvalidBytesAndACharacterCutAtTheLimitBecomeReplacement) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "small.txt", "ok\xff!");
  auto r = read_text_file((dir.path() / "small.txt").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), "ok\xEF\xBF\xBD!");

  // "é" (two bytes) straddles byte 524,288.
  testsupport::write_file(dir.path() / "cut.txt", repeat(524287, 'a', "\xC3\xA9" + repeat(600000, 'z')));
  // C3 is byte 524,287 counted from 0 and so the last one kept; A9 falls after the cut. The lone
  // C3 becomes one U+FFFD, written EF BF BD, ahead of the notice.
  r = read_text_file((dir.path() / "cut.txt").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), repeat(524287, 'a', "\xEF\xBF\xBD" + std::string(commands::kPreviewNotice)));
}

TEST(ReadTextFile, EmptyFileLinkAndProcFile) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "empty", "");
  auto r = read_text_file((dir.path() / "empty").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), "");
  testsupport::write_file(dir.path() / "target.md", "# hi");
  fs::create_symlink(dir.path() / "target.md", dir.path() / "link.md");
  r = read_text_file((dir.path() / "link.md").string(), platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), "# hi");
  // Reports size 0 yet has text: the capped read goes by what the file gives.
  r = read_text_file("/proc/self/status", platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_NE(r->find("Pid:"), std::string::npos);
}

TEST(ReadTextFile, ThingsThatAreNotRegularFilesAnswerAnErrorAndNeverBlock) {
  testsupport::TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The last path has a NUL inside: as a C string it would end there and name the folder, which
  // would answer Is a directory. Expecting a missing file shows that the full string counts.
  const std::pair<std::string, std::string> cases[] = {
      {fifo.string(), "IO error: Not a regular file"},  // no writer: opening it for reading would wait
      {"/dev/zero", "IO error: Not a regular file"},    // endless
      {"/dev/null", "IO error: Not a regular file"},
      {dir.path().string(), "IO error: Is a directory"},
      {(dir.path() / "missing").string(), "IO error: No such file or directory"},
      {dir.path().string() + std::string(1, '\0') + "x", "IO error: No such file or directory"},
  };
  for (const auto& [path, text] : cases) {
    const auto r = read_text_file(path, platform::host_file_system());
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().to_string(), text) << path;
  }
}

}  // namespace
