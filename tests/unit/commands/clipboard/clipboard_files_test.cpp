/*
 * Drives the clipboard read and write functions against a clipboard held in memory, first by
 * direct call and then by command name through the services, and checks the URI text formats by
 * themselves. A write stores its paths in `held`, which a later read answers, so a round trip
 * passes through that shared state. Setting `failure` turns both operations into errors. The
 * clipboard has to be placed in the services before a command is called, since a command without
 * one answers an error.
 */
#include "commands/clipboard/clipboard_read_files.h"
#include "commands/clipboard/clipboard_write_files.h"

#include <gtest/gtest.h>

#include "platform/clipboard_formats.h"
#include "support/dispatch.h"
#include "support/temp_home.h"

namespace {

// A clipboard held in memory, counting the calls it gets.
class MemoryClipboard final : public platform::Clipboard {
 public:
  // The count goes up before `failure` is looked at, so failed attempts are counted too.
  error::Result<platform::ClipboardFiles, std::string> read_files() override {
    ++reads;
    if (failure) return error::err(*failure);
    return held;
  }
  // On failure the error returns before the assignment, so `held` keeps what it had.
  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) override {
    ++writes;
    if (failure) return error::err(*failure);
    held = paths;
    return error::Unit{};
  }

  // No value means that the clipboard holds no files, which is a different state from an empty
  // list.
  platform::ClipboardFiles held;
  // While this is set, both operations answer it as their error text.
  std::optional<std::string> failure;
  int reads = 0;
  int writes = 0;
};

TEST(ClipboardReadFiles, KeepsTheExistingPathsInOrder) {
  testsupport::TempDir dir;
  const auto a = (dir.path() / "a.txt").string();
  const auto b = (dir.path() / "b").string();
  testsupport::write_file(a, "x");
  std::filesystem::create_directory(b);
  MemoryClipboard clipboard;

  // The folder b stands before the file a, so the result {b, a} shows that clipboard order is kept
  // and that folders count as existing; only the path that was never created drops out.
  clipboard.held = std::vector<std::string>{b, (dir.path() / "gone").string(), a};
  auto r = sys_clipboard::clipboard_read_files(clipboard);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), (std::vector<std::string>{b, a}));

  // When no path survives, the answer is a success without a value, not an empty list.
  clipboard.held = std::vector<std::string>{(dir.path() / "gone").string()};
  r = sys_clipboard::clipboard_read_files(clipboard);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());

  clipboard.held = std::nullopt;  // only text on the clipboard
  r = sys_clipboard::clipboard_read_files(clipboard);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());
}

TEST(ClipboardWriteFiles, AnEmptyListLeavesTheClipboardAlone) {
  MemoryClipboard clipboard;
  clipboard.held = std::vector<std::string>{"/before"};
  ASSERT_TRUE(sys_clipboard::clipboard_write_files(clipboard, {}));
  // The counter shows that the platform was not called at all, which `held` alone would show only
  // indirectly.
  EXPECT_EQ(clipboard.writes, 0);
  EXPECT_EQ(clipboard.held, std::vector<std::string>{"/before"});

  ASSERT_TRUE(sys_clipboard::clipboard_write_files(clipboard, {"/x", "/y"}));
  EXPECT_EQ(clipboard.held, (std::vector<std::string>{"/x", "/y"}));
}

TEST(ClipboardCommands, ThePlatformsErrorTextIsTheAnswer) {
  // Shared ownership lets the services hold the clipboard while the test keeps a handle on the
  // same object.
  auto clipboard = std::make_shared<MemoryClipboard>();
  clipboard->failure = "The clipboard needs a display";
  testsupport::TestServices services;
  services.services.clipboard = clipboard;
  auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The clipboard needs a display");
  r = testsupport::call(services.services, "clipboard_write_files", {{"paths", {"/a"}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The clipboard needs a display");
  // An empty list succeeds even with `failure` set, because it is answered without reaching the
  // clipboard.
  r = testsupport::call(services.services, "clipboard_write_files", {{"paths", common::Json::array()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, "null");
}

TEST(ClipboardCommands, AHostWithoutAClipboardSaysSo) {
  // No clipboard is assigned here. The command must answer an error, since `null` would read as a
  // clipboard without files.
  testsupport::TestServices services;
  const auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No system clipboard is available in this program");
}

TEST(ClipboardCommands, ReadAnswersNullOrTheList) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  testsupport::TestServices services;
  services.services.clipboard = clipboard;
  auto r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, "null");
  // These two paths exist on a Unix host; made-up ones would be dropped by the read that follows.
  r = testsupport::call(services.services, "clipboard_write_files", {{"paths", {"/", "/tmp"}}});
  ASSERT_TRUE(r);
  r = testsupport::call(services.services, "clipboard_read_files", common::Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().text, R"(["/","/tmp"])");
}

TEST(ClipboardFormats, UriListsAndGnomeCopiedFiles) {
  // Comment and blank lines are skipped and the CRLF ends removed, while `%20` stays encoded until
  // a URI is turned into a path.
  EXPECT_EQ(platform::uris_from_uri_list("# comment\r\nfile:///a\r\n\r\nfile:///b%20c\r\n"),
            (std::vector<std::string>{"file:///a", "file:///b%20c"}));
  // The first line is the action, cut or copy, and is not part of the list; a newline at the end
  // adds no empty entry.
  EXPECT_EQ(platform::uris_from_gnome_copied_files("cut\nfile:///a\nfile:///b"),
            (std::vector<std::string>{"file:///a", "file:///b"}));
  EXPECT_EQ(platform::uris_from_gnome_copied_files("copy\nfile:///a\n"), std::vector<std::string>{"file:///a"});
  // Escapes become raw bytes: `%20` is a space, and `%C3%A9` is the two-byte UTF-8 form of é.
  EXPECT_EQ(platform::path_from_file_uri("file:///tmp/a%20b%C3%A9"), "/tmp/a b\xC3\xA9");
  EXPECT_FALSE(platform::path_from_file_uri("https://example.com/a"));
  // Unescaped, `#` and `?` would start a fragment or a query and cut the path short; the slashes
  // stay as they are.
  EXPECT_EQ(platform::file_uri_from_path("/tmp/a b#?.txt"), "file:///tmp/a%20b%23%3F.txt");
  EXPECT_FALSE(platform::file_uri_from_path("relative/a"));
  // Here each URI ends in CRLF, the last one included, whereas the GNOME text separates lines with
  // a plain newline and has none at the end.
  EXPECT_EQ(platform::uri_list_text({"file:///a", "file:///b"}), "file:///a\r\nfile:///b\r\n");
  EXPECT_EQ(platform::gnome_copied_files_text({"file:///a", "file:///b"}), "copy\nfile:///a\nfile:///b");
}

}  // namespace
