/*
 * Checks how the text of a user-dirs.dirs file becomes a map from keys such as MUSIC to absolute
 * folders, and where that file is looked for. Parsing is tested on plain strings with a given
 * home, and the location on a given home and an optional config folder. The last test joins the
 * two by reading real files from a temporary home through a FaultFs. A bad line or an unreadable
 * file costs entries, not the call.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>

#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

using platform::UserDirs;

struct ParseCase {
  const char* name;
  std::string_view text;
  // The whole map is compared, so an entry too many fails a case just as a missing one does.
  UserDirs want;
};

TEST(ParseUserDirs, ReadsTheLinesThatTheDesktopWrites) {
  // Among the skipped values, `$HOMEWORK/x` only begins like `$HOME`, and `XDG__DIR` leaves no key
  // between prefix and suffix.
  const ParseCase cases[] = {
      {"home-relative and absolute",
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_VIDEOS_DIR=\"/data/Filme\"\n",
       {{"DOCUMENTS", "/home/ann/Dokumente"}, {"VIDEOS", "/data/Filme"}}},
      {"comments, blank lines and blanks around =",
       "# written by xdg-user-dirs-update\n\n  XDG_MUSIC_DIR = \"$HOME/Musik\"  # mine\n",
       {{"MUSIC", "/home/ann/Musik"}}},
      {"the home folder itself, trailing slashes dropped",
       "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_PUBLICSHARE_DIR=\"$HOME\"\nXDG_PICTURES_DIR=\"$HOME/图片/\"\n",
       {{"DESKTOP", "/home/ann"}, {"PUBLICSHARE", "/home/ann"}, {"PICTURES", "/home/ann/图片"}}},
      {"backslash escapes", "XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\\\c\"\n", {{"DOWNLOAD", "/home/ann/a \"b\" \\c"}}},
      {"the last line of a key wins",
       "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n",
       {{"MUSIC", "/home/ann/B"}}},
      {"relative, unquoted and odd values skipped",
       "XDG_MUSIC_DIR=\"Musik\"\nXDG_VIDEOS_DIR=$HOME/Videos\nXDG_DESKTOP_DIR=\"~/Desk\"\n"
       "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\nXDG_DOWNLOAD_DIR=\"\"\nXDG_TEMPLATES_DIR=\"$HOME/unclosed\n"
       "#XDG_DOCUMENTS_DIR=\"$HOME/Doc\"\nDOCUMENTS_DIR=\"/d\"\nXDG_DOCUMENTS=\"/d\"\nXDG__DIR=\"/d\"\n",
       {}},
      {"lines with a carriage return", "XDG_MUSIC_DIR=\"$HOME/Musik\"\r\n", {{"MUSIC", "/home/ann/Musik"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::parse_user_dirs(c.text, "/home/ann"), c.want) << c.name;
  }
}

TEST(ParseUserDirs, JoinsWithAHomeThatEndsInASlash) {
  // Plain joining would give "//Musik". The text also has no final newline, so the last line must
  // be read without one.
  EXPECT_EQ(platform::parse_user_dirs("XDG_MUSIC_DIR=\"$HOME/Musik\"", "/"), (UserDirs{{"MUSIC", "/Musik"}}));
}

TEST(UserDirsFile, TheConfigFolderFromXdgConfigHomeWhenAbsolute) {
  EXPECT_EQ(platform::user_dirs_file("/home/ann", std::nullopt), "/home/ann/.config/user-dirs.dirs");
  EXPECT_EQ(platform::user_dirs_file("/home/ann", "/cfg"), "/cfg/user-dirs.dirs");
  // A relative or empty value counts as unset, and the default below the home is used.
  EXPECT_EQ(platform::user_dirs_file("/home/ann", "cfg"), "/home/ann/.config/user-dirs.dirs");
  EXPECT_EQ(platform::user_dirs_file("/home/ann", ""), "/home/ann/.config/user-dirs.dirs");
}

TEST(ReadUserDirs, ReadsTheFileOfTheConfigFolderThroughTheSeam) {
  testsupport::TempDir home;
  const std::string h = home.path().string();
  // The two files hold different folders, so the result tells which of them was read.
  testsupport::write_file(home.path() / ".config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  testsupport::write_file(home.path() / "cfg" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
  testsupport::FaultFs files;
  {
    testsupport::ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platform::read_user_dirs(h, files), (UserDirs{{"VIDEOS", h + "/Filme"}}));
    testsupport::FaultFs refusing;
    refusing.fail_every(testsupport::Call::OpenRegular, EACCES);
    EXPECT_EQ(platform::read_user_dirs(h, refusing), UserDirs{});
    // One attempt only: a refused open is neither repeated nor followed by a try elsewhere.
    EXPECT_EQ(refusing.count(testsupport::Call::OpenRegular), 1u);
  }
  {
    testsupport::ScopedEnv set("XDG_CONFIG_HOME", (h + "/cfg").c_str());
    EXPECT_EQ(platform::read_user_dirs(h, files), (UserDirs{{"VIDEOS", h + "/Vidéos"}}));
  }
  // The file in .config still exists here, but a config folder that is set and lacks the file
  // gives an empty map, not a fallback.
  testsupport::ScopedEnv missing("XDG_CONFIG_HOME", (h + "/none").c_str());
  EXPECT_EQ(platform::read_user_dirs(h, files), UserDirs{});
}

}  // namespace
