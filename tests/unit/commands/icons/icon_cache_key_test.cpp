/*
 * Pins the strings by which icon_cache_key lets paths share one icon. "/" and "/proc" keep their
 * own path in the key, other directories share one key per size, and files are grouped by
 * lower-cased extension or, lacking one, under a common key. The "/proc" rows need a host that has
 * it mounted.
 */
#include "commands/icons/icon_cache_key.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using commands::icon_cache_key;

TEST(IconCacheKey, GroupsEntriesByKind) {
  testsupport::TempDir dir;
  const auto d = dir.path();
  fs::create_directories(d / "Documents");
  fs::create_directories(d / "Tool.app");
  testsupport::write_file(d / "Report.PDF", "x");
  testsupport::write_file(d / "Makefile", "x");
  testsupport::write_file(d / "name.", "x");
  testsupport::write_file(d / ".bashrc", "x");
  testsupport::write_file(d / "archive.tar.GZ", "x");
  // A path that does not exist is still keyed by its extension, and a trailing slash is ignored
  // there: "/tmp/gone.TXT/" gives "txt.48". Lower-casing covers É, and an invalid byte becomes
  // U+FFFD.
  const struct {
    std::string path;
    std::uint32_t size;
    std::string key;
  } cases[] = {
      {"/", 48, "volroot:/@48"},
      {"/proc", 48, "volroot:/proc@48"},
      {"/proc/", 32, "volroot:/proc/@32"},
      {"/proc/self/fd", 48, "dir@48"},
      {(d / "Documents").string(), 48, "dir@48"},
      {(d / "Tool.app").string(), 16, "dir@16"},
      {(d / "Report.PDF").string(), 48, "pdf.48"},
      {(d / "Makefile").string(), 48, "file@48"},
      {(d / "name.").string(), 48, "file@48"},
      {(d / ".bashrc").string(), 48, "file@48"},
      {(d / "archive.tar.GZ").string(), 48, "gz.48"},
      {"/tmp/gone.txt", 48, "txt.48"},
      {"/tmp/gone.TXT/", 48, "txt.48"},
      {"/tmp/caf\xC3\x89.\xC3\x89T\xC3\x89", 48, "\xC3\xA9t\xC3\xA9.48"},
      {"/tmp/bad.\xff", 48, "\xEF\xBF\xBD.48"},
  };
  for (const auto& c : cases) EXPECT_EQ(icon_cache_key(c.path, c.size, platform::host_file_system()), c.key) << c.path;
}

}  // namespace
