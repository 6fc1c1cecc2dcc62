#include "platform/clipboard_formats.h"

#include <gtest/gtest.h>

TEST(ClipboardFormats, UriListsAndGnomeCopiedFiles) {
  EXPECT_EQ(platform::uris_from_uri_list("# comment\r\nfile:///a\r\n\r\nfile:///b%20c\r\n"),
            (std::vector<std::string>{"file:///a", "file:///b%20c"}));
  EXPECT_EQ(platform::uris_from_gnome_copied_files("cut\nfile:///a\nfile:///b"),
            (std::vector<std::string>{"file:///a", "file:///b"}));
  EXPECT_EQ(platform::uris_from_gnome_copied_files("copy\nfile:///a\n"), std::vector<std::string>{"file:///a"});
  EXPECT_EQ(platform::path_from_file_uri("file:///tmp/a%20b%C3%A9"), "/tmp/a b\xC3\xA9");
  EXPECT_FALSE(platform::path_from_file_uri("https://example.com/a"));
  EXPECT_EQ(platform::file_uri_from_path("/tmp/a b#?.txt"), "file:///tmp/a%20b%23%3F.txt");
  EXPECT_FALSE(platform::file_uri_from_path("relative/a"));
  EXPECT_EQ(platform::uri_list_text({"file:///a", "file:///b"}), "file:///a\r\nfile:///b\r\n");
  EXPECT_EQ(platform::gnome_copied_files_text({"file:///a", "file:///b"}), "copy\nfile:///a\nfile:///b");
}
