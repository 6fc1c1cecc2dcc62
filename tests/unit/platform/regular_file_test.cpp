/*
 * Opens files only after making sure they are regular ones, in four ways: for reading with links
 * followed or refused, for appending, and for a file met while walking a folder, by path or
 * relative to an open folder. The tests put FIFOs, folders, devices and links in the way and
 * compare the exact error of each. Refusals are also sorted into kinds, and a check over several
 * names reports the first one that is taken. The last test maps file names to content types.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "shell_core/content_type.h"
#include "support/fault_fs.h"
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
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->size(), 11u);
    EXPECT_EQ(read_at(file->descriptor(), 6, 5).value(), "world");
    // A request past the end is cut to what is there: the 11 bytes hold 5 from offset 6. Starting
    // beyond the end, as at offset 50, gives an empty result and not an error.
    EXPECT_EQ(read_at(file->descriptor(), 6, 100).value(), "world");
    EXPECT_EQ(read_at(file->descriptor(), 6, std::uint64_t{1} << 40).value(), "world");  // memory for what is there
    EXPECT_EQ(read_at(file->descriptor(), 50, 10).value(), "");
  }
}

TEST(RegularFile, RefusesEverythingElseWithoutBlocking) {
  TempDir dir;
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
  const std::error_code not_regular = FsErrc::not_regular_file;
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  // What exists but is not a regular file is Forbidden; what cannot be reached is NotFound. A path
  // going through the FIFO as if it were a folder belongs to the second kind, although its error
  // is not_a_directory.
  const struct {
    std::filesystem::path path;
    FileRefusalKind kind;
    std::error_code error;
  } cases[] = {
      {fifo, FileRefusalKind::Forbidden, not_regular},  // no writer: a blocking open would hang here
      {dir.path() / "folder", FileRefusalKind::Forbidden, std::make_error_code(std::errc::is_a_directory)},
      {"/dev/null", FileRefusalKind::Forbidden, not_regular},
      {"/dev/zero", FileRefusalKind::Forbidden, not_regular},
      {dir.path() / "missing", FileRefusalKind::NotFound, missing},
      {dir.path() / "dangling", FileRefusalKind::NotFound, missing},
      {dir.path() / "fifo" / "below", FileRefusalKind::NotFound, std::make_error_code(std::errc::not_a_directory)},
      {std::string("a\0b", 3), FileRefusalKind::NotFound, missing},  // cut short by the C call otherwise
  };
  for (const auto& [path, kind, error] : cases) {
    SCOPED_TRACE(path.native());
    auto file = open_regular_file(path);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), error);
    EXPECT_EQ(refusal_kind(file.error()), kind);
  }
}

// The files the program writes inside folders someone else made: a link there is never
// followed, a FIFO never waited on, and a regular file is appended to or created.
TEST(RegularFile, OwnFilesInForeignFoldersAreOpenedOnlyAsRegularFiles) {
  TempDir dir;
  write_file(dir.path() / "outside", "keep");
  write_file(dir.path() / "log", "one\n");
  std::filesystem::create_symlink(dir.path() / "outside", dir.path() / "link");
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder");

  // "log" exists and must keep its first line, while "new" has to be created by the open.
  for (const char* name : {"log", "new"}) {
    auto file = open_regular_for_append(dir.path() / name);
    ASSERT_TRUE(file) << name << ": " << file.error().message();
    // write_all answers with an error code, so false means that the whole text was written.
    EXPECT_FALSE(write_all(file->get(), "two\n")) << name;
  }
  EXPECT_EQ(testsupport::read_file(dir.path() / "log"), "one\ntwo\n");
  EXPECT_EQ(testsupport::read_file(dir.path() / "new"), "two\n");

  const std::error_code not_regular = FsErrc::not_regular_file;
  const std::pair<const char*, std::error_code> refused[] = {
      {"link", not_regular},
      {"fifo", not_regular},  // no reader: a blocking open would hang here
      {"folder", std::make_error_code(std::errc::is_a_directory)},
  };
  for (const auto& [name, error] : refused) {
    auto file = open_regular_for_append(dir.path() / name);
    ASSERT_FALSE(file) << name;
    EXPECT_EQ(file.error(), error) << name;
  }
  // Reading refuses a link as well when asked to; by default open_regular_file follows it.
  EXPECT_EQ(open_regular_file(dir.path() / "link", Links::Refuse).error(), not_regular);
  EXPECT_EQ(testsupport::read_file(dir.path() / "outside"), "keep");

  const std::vector<std::filesystem::path> fine = {dir.path() / "log", dir.path() / "missing"};
  auto& host = platform::host_file_system();
  // A missing name is not taken, since the file can still be created there, and neither is an
  // existing regular file.
  EXPECT_EQ(first_taken_name(fine, host), std::nullopt);
  for (const char* name : {"link", "fifo", "folder"}) {
    // The good name comes first, so the check has to go on past it to find the bad one.
    const std::vector<std::filesystem::path> names = {dir.path() / "log", dir.path() / name};
    EXPECT_EQ(first_taken_name(names, host), (dir.path() / name).string() + " is a link or not a regular file");
  }
  testsupport::FaultFs refusing;
  // When the status cannot be read, the name is reported with the system's error and not assumed
  // to be free. The first path asked about is the one named.
  refusing.fail_every(testsupport::Call::Status, EACCES);
  EXPECT_EQ(first_taken_name(fine, refusing), (dir.path() / "log").string() + ": Permission denied");
}

TEST(RegularFile, OpensAWalkedFileOnlyWhenItIsStillARegularFile) {
  TempDir dir;
  write_file(dir.path() / "a.txt", "hello world");
  std::filesystem::create_symlink(dir.path() / "a.txt", dir.path() / "link.txt");
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder");
  // A link is refused here even though it leads to a regular file, and with the system's own error
  // for it, not the not_regular_file that appending gives. An empty error marks the case that must
  // open.
  const struct {
    std::filesystem::path path;
    std::error_code error;
  } cases[] = {
      {dir.path() / "a.txt", {}},
      {dir.path() / "link.txt", std::make_error_code(std::errc::too_many_symbolic_link_levels)},
      {fifo, FsErrc::not_regular_file},  // no writer: a blocking open would hang here
      {dir.path() / "folder", std::make_error_code(std::errc::is_a_directory)},
      {"/dev/null", FsErrc::not_regular_file},
      {dir.path() / "missing", std::make_error_code(std::errc::no_such_file_or_directory)},
      {std::string("a\0b", 3), std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  // By the whole path, and by the name relative to the open folder.
  const UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  for (const auto& [path, error] : cases) {
    // Entries directly in the folder are reduced to their file name, such as "a.txt". /dev/null
    // stays absolute, and an absolute path makes openat ignore the folder descriptor, so both ways
    // of opening share one table.
    const std::string name = path.parent_path() == dir.path() ? path.filename().native() : path.native();
    for (const bool relative : {false, true}) {
      SCOPED_TRACE(path.native() + (relative ? " relative" : ""));
      auto file = relative ? open_walked_file_in(folder.get(), name) : open_walked_file(path);
      if (!error) {
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_EQ(file->size(), 11u);
        EXPECT_EQ(read_at(file->descriptor(), 6, 5).value(), "world");
        continue;
      }
      ASSERT_FALSE(file);
      EXPECT_EQ(file.error(), error);
    }
  }
}

TEST(ContentType, FollowsTheFileName) {
  // The extension is matched without regard to case, so PNG works like png. A name without one
  // falls back to the general binary type.
  EXPECT_EQ(shell_core::content_type_for("/x/photo.PNG"), "image/png");
  EXPECT_EQ(shell_core::content_type_for("/x/clip.mp4"), "video/mp4");
  EXPECT_EQ(shell_core::content_type_for("/x/song.mp3"), "audio/mpeg");
  EXPECT_EQ(shell_core::content_type_for("/x/pic.jpg"), "image/jpeg");
  EXPECT_EQ(shell_core::content_type_for("/x/no-extension-at-all"), "application/octet-stream");
}

}  // namespace
}  // namespace platform
