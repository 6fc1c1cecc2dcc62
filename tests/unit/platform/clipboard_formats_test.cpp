/*
 * Checks the conversions between clipboard texts, file URIs and local paths in both directions.
 * The list readers split a text into URIs and leave the escapes alone; decoding happens when a URI
 * becomes a path. local_paths_of_uri_list does both steps and leaves out entries that name no file
 * on this machine.
 */
#include "platform/clipboard_formats.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

std::string on_this_host(const std::string& path) { return std::string("file://") + g_get_host_name() + path; }

}  // namespace

TEST(ClipboardFormats, UriListsAndGnomeCopiedFiles) {
  EXPECT_EQ(platform::uris_from_uri_list("# comment\r\nfile:///a\r\n\r\nfile:///b%20c\r\n"),
            (std::vector<std::string>{"file:///a", "file:///b%20c"}));
  // The first line holds the operation, cut or copy, and is not returned as a URI.
  EXPECT_EQ(platform::uris_from_gnome_copied_files("cut\nfile:///a\nfile:///b"),
            (std::vector<std::string>{"file:///a", "file:///b"}));
  EXPECT_EQ(platform::uris_from_gnome_copied_files("copy\nfile:///a\n"), std::vector<std::string>{"file:///a"});
  EXPECT_EQ(platform::path_from_file_uri("file:///tmp/a%20b%C3%A9"), "/tmp/a b\xC3\xA9");
  EXPECT_FALSE(platform::path_from_file_uri("https://example.com/a"));
  // An unescaped # or ? would be read back as the start of a fragment or query, so they become %23
  // and %3F.
  EXPECT_EQ(platform::file_uri_from_path("/tmp/a b#?.txt"), "file:///tmp/a%20b%23%3F.txt");
  EXPECT_FALSE(platform::file_uri_from_path("relative/a"));
  EXPECT_EQ(platform::uri_list_text({"file:///a", "file:///b"}), "file:///a\r\nfile:///b\r\n");
  EXPECT_EQ(platform::gnome_copied_files_text({"file:///a", "file:///b"}), "copy\nfile:///a\nfile:///b");
}

// One reader for the clipboard and for files dropped on the window.
TEST(ClipboardFormats, AUriListNamesOnlyThisMachinesFilesWithoutQueryOrFragment) {
  // Query and fragment are cut before decoding, so %23 and %3F survive as # and ? in a name. An
  // encoded slash or NUL is refused, as decoding it would change which path is meant. The explicit
  // length 21 is 9 characters, the NUL and 11 more, which keeps the text behind the NUL in the
  // string.
  const std::pair<std::string, Paths> cases[] = {
      {"file:///home/me/a.txt\r\nfile:///tmp/b.png\r\n", {"/home/me/a.txt", "/tmp/b.png"}},
      {"file:///tmp/a%20b/%231%2050%25%3F.txt", {"/tmp/a b/#1 50%?.txt"}},
      {"file:///tmp/f%C3%BCr%20%E5%9B%BE.png\n", {"/tmp/f\xC3\xBCr \xE5\x9B\xBE.png"}},
      {"# a comment\nfile://localhost/srv/x\n\n  file:///y  \n", {"/srv/x", "/y"}},
      {"file:///a.txt?query#part", {"/a.txt"}},
      {"file:///tmp/a%20b?x=1", {"/tmp/a b"}},
      {"file:///tmp/a#b", {"/tmp/a"}},
      {"FILE://LocalHost/srv/y", {"/srv/y"}},
      {on_this_host("/srv/z"), {"/srv/z"}},
      // names no local file
      {"file://otherhost/etc/passwd", {}},
      {"file://server/share/a.txt", {}},
      {"http://example.com/a.txt", {}},
      {"file:///", {}},
      {"file:///a%2", {}},
      {"file:///a%00b", {}},
      {"file:///a%2Fb", {}},
      {std::string("file:///a\0/etc/passwd", 21), {}},
      {"/home/me/a.txt", {}},
      {"FILE", {}},
      {"", {}},
  };
  for (const auto& [text, paths] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(platform::local_paths_of_uri_list(text), paths);
    // A text without a line break that gives one path is a single URI, so the single-URI reader
    // must agree with the list reader.
    if (paths.size() == 1 && text.find('\n') == std::string::npos) {
      EXPECT_EQ(platform::path_from_file_uri(text), paths[0]);
    }
  }
}
