/*
 * Checks that open_regular_file hands out a descriptor and a size for regular files and for links
 * to them, and refuses everything else with a kind and a text. The descriptor is then read with
 * read_at, which takes an offset and a length. A last test covers the content type chosen from a
 * file name.
 */
#include "platform/regular_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "shell_core/content_type.h"
#include "support/temp_home.h"

namespace platform {
namespace {

using testsupport::TempDir;
using testsupport::write_file;

TEST(RegularFile, OpensRegularFilesAndLinksToThem) {
  TempDir dir;
  write_file(dir.path() / "a.txt", "hello world");
  std::filesystem::create_symlink(dir.path() / "a.txt", dir.path() / "link.txt");
  for (const char* name : {"a.txt", "link.txt"}) {
    auto file = open_regular_file(dir.path() / name);
    ASSERT_TRUE(file) << file.error().text;
    EXPECT_EQ(file->size, 11u);
    EXPECT_EQ(read_at(file->fd.get(), 6, 5).value(), "world");
    // The file has 11 bytes, so 5 are left from offset 6 and a request for 100 returns just those.
    // An offset past the end, such as 50, gives an empty text and no error.
    EXPECT_EQ(read_at(file->fd.get(), 6, 100).value(), "world");
    EXPECT_EQ(read_at(file->fd.get(), 50, 10).value(), "");
  }
}

TEST(RegularFile, RefusesEverythingElseWithoutBlocking) {
  TempDir dir;
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
  // What exists but is not a regular file is Forbidden. A link to nothing and a path below
  // something that is no folder count as NotFound, like a missing file.
  const std::pair<std::filesystem::path, FileRefusalKind> cases[] = {
      {fifo, FileRefusalKind::Forbidden},  // no writer: a blocking open would hang here
      {dir.path() / "folder", FileRefusalKind::Forbidden},
      {"/dev/null", FileRefusalKind::Forbidden},
      {"/dev/zero", FileRefusalKind::Forbidden},
      {dir.path() / "missing", FileRefusalKind::NotFound},
      {dir.path() / "dangling", FileRefusalKind::NotFound},
      {dir.path() / "fifo" / "below", FileRefusalKind::NotFound},
  };
  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path.native());
    auto file = open_regular_file(path);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, kind);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the path.
    EXPECT_EQ(file.error().text.rfind(path.native() + ": ", 0), 0u);
  }
}

TEST(ContentType, FollowsTheFileName) {
  // The upper-case extension shows that letter case does not matter.
  EXPECT_EQ(shell_core::content_type_for("/x/photo.PNG"), "image/png");
  EXPECT_EQ(shell_core::content_type_for("/x/clip.mp4"), "video/mp4");
  EXPECT_EQ(shell_core::content_type_for("/x/song.mp3"), "audio/mpeg");
  EXPECT_EQ(shell_core::content_type_for("/x/pic.jpg"), "image/jpeg");
  EXPECT_EQ(shell_core::content_type_for("/x/no-extension-at-all"), "application/octet-stream");
}

}  // namespace
}  // namespace platform
