/*
 * Reads file paths from a clipboard held in memory, first by direct call with the host file system
 * and then as a named command through the services. Paths that do not exist are filtered out, and
 * the command answers the rest as JSON text, or `null` when there is no list. Each command test
 * that needs a clipboard places it in the services before calling; the last one fills it with the
 * write command, so both commands work on the same object.
 */
#include "commands/clipboard/clipboard_read_files.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/memory_clipboard.h"
#include "support/temp_home.h"

namespace {

using testsupport::MemoryClipboard;

TEST(ClipboardReadFiles, KeepsTheExistingPathsInOrder) {
  testsupport::TempDir dir;
  const auto a = (dir.path() / "a.txt").string();
  const auto b = (dir.path() / "b").string();
  testsupport::write_file(a, "x");
  std::filesystem::create_directory(b);
  MemoryClipboard clipboard;

  // The middle path is never created. The result {b, a} follows the clipboard and not the
  // alphabet, and b shows that a folder is kept like a file.
  clipboard.held = std::vector<std::string>{b, (dir.path() / "gone").string(), a};
  auto r = sys_clipboard::clipboard_read_files(clipboard, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), (std::vector<std::string>{b, a}));

  // With the only path gone the call still succeeds, but holds no value, just as for a clipboard
  // without files.
  clipboard.held = std::vector<std::string>{(dir.path() / "gone").string()};
  r = sys_clipboard::clipboard_read_files(clipboard, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());

  clipboard.held = std::nullopt;  // only text on the clipboard
  r = sys_clipboard::clipboard_read_files(clipboard, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());
}

TEST(ClipboardReadFilesCommand, ThePlatformsErrorTextIsTheAnswer) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  // The text must reach the caller unchanged, with no prefix added on the way through the command.
  clipboard->failure = "The clipboard needs a display";
  testsupport::TestServices services;
  services.services.clipboard = clipboard;
  auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The clipboard needs a display");
}

TEST(ClipboardReadFilesCommand, AHostWithoutAClipboardSaysSo) {
  // The services are left without a clipboard, which is reported as an error and so stays distinct
  // from `null`.
  testsupport::TestServices services;
  const auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No system clipboard is available in this program");
}

TEST(ClipboardReadFilesCommand, AnswersNullOrTheList) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  testsupport::TestServices services;
  services.services.clipboard = clipboard;
  auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, "null");
  // The read checks that paths exist, so the round trip uses two that are present on a Unix host.
  r = testsupport::call(services.services, "clipboard_write_files", {{"paths", {"/", "/tmp"}}});
  ASSERT_TRUE(r);
  r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, R"(["/","/tmp"])");
}

}  // namespace
