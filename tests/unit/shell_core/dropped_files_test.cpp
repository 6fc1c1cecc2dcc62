#include "shell_core/dropped_files.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(DroppedFiles, ReadsTheLocalFilesOfAUriList) {
  const std::pair<const char*, Paths> cases[] = {
      {"file:///home/me/a.txt\r\nfile:///tmp/b.png\r\n", {"/home/me/a.txt", "/tmp/b.png"}},
      {"file:///tmp/a%20b/%231%2050%25%3F.txt", {"/tmp/a b/#1 50%?.txt"}},
      {"file:///tmp/f%C3%BCr%20%E5%9B%BE.png\n", {"/tmp/f\xC3\xBCr \xE5\x9B\xBE.png"}},
      {"# a comment\nfile://localhost/srv/x\n\n  file:///y  \n", {"/srv/x", "/y"}},
      {"file:///a.txt?query#part", {"/a.txt"}},
  };
  for (const auto& [text, paths] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(local_paths_of_uri_list(text), paths);
  }
}

TEST(DroppedFiles, LeavesOutWhatNamesNoLocalFile) {
  const char* cases[] = {
      "http://example.com/a.txt",   // another scheme
      "file://server/share/a.txt",  // another machine
      "file:///",                   // no file
      "file:///a%2",                // bad escape
      "file:///a%00b",              // an encoded NUL
      "/home/me/a.txt",             // a bare path
      "FILE",
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(local_paths_of_uri_list(text), Paths{});
  }
}

TEST(DroppedFiles, TellsThePageThePhasePositionAndPaths) {
  EXPECT_EQ(file_drag_payload("drop", 10, 20, {"/a b", "/c"}),
            (common::Json{{"phase", "drop"}, {"x", 10}, {"y", 20}, {"paths", {"/a b", "/c"}}}));
  EXPECT_EQ(file_drag_payload("leave", 0, 0),
            (common::Json{{"phase", "leave"}, {"x", 0}, {"y", 0}, {"paths", common::Json::array()}}));
}

}  // namespace
}  // namespace shell_core
