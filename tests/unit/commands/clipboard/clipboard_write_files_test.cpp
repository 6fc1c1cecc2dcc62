/*
 * Writes path lists to a clipboard held in memory, by direct call and as a named command, and
 * checks both what it then holds and how often it was called. An empty list is a success that
 * never reaches the clipboard.
 */
#include "commands/clipboard/clipboard_write_files.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/memory_clipboard.h"

namespace {

using testsupport::MemoryClipboard;

TEST(ClipboardWriteFiles, AnEmptyListLeavesTheClipboardAlone) {
  MemoryClipboard clipboard;
  clipboard.held = std::vector<std::string>{"/before"};
  ASSERT_TRUE(sys_clipboard::clipboard_write_files(clipboard, {}));
  // A count of 0 proves that no write was attempted, not merely that the old content survived.
  EXPECT_EQ(clipboard.writes, 0);
  EXPECT_EQ(clipboard.held, std::vector<std::string>{"/before"});

  ASSERT_TRUE(sys_clipboard::clipboard_write_files(clipboard, {"/x", "/y"}));
  EXPECT_EQ(clipboard.held, (std::vector<std::string>{"/x", "/y"}));
}

TEST(ClipboardWriteFilesCommand, ThePlatformsErrorTextIsTheAnswer) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  clipboard->failure = "The clipboard needs a display";
  testsupport::TestServices services;
  services.services.clipboard = clipboard;
  auto r = testsupport::call(services.services, "clipboard_write_files", {{"paths", {"/a"}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The clipboard needs a display");
  // `failure` is still set, yet the empty list answers `null`: it returns before the clipboard
  // could report its error.
  r = testsupport::call(services.services, "clipboard_write_files", {{"paths", common::Json::array()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, "null");
}

}  // namespace
