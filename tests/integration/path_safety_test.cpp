// No path acts on another path: a NUL byte, a link written "link/", a name that is not
// valid UTF-8. Every command that takes a path, through the dispatcher.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/other_device.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::call;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::TestServices;
using testsupport::write_file;

// A success becomes a string of its own, such as "<ok done>", so a command that wrongly succeeds
// fails the comparison with its answer in the message, and error() is not asked of an answer that
// has none.
std::string error_of(const app::Answer& a) { return a.ok() ? "<ok " + a.value().text + ">" : a.error(); }

constexpr const char* kNulRefusal = "IO error: the path contains a NUL byte";
constexpr const char* kUtf8Refusal = "IO error: a name on the path is not valid UTF-8 and cannot be told apart";

class PathSafety : public testing::Test {
 protected:
  void SetUp() override {
    write_file(at("keep/junk"), "junk");
    write_file(at("keep/file"), "file");
    fs::create_directory(at("dest"));
  }
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
  // Everything under the test folder, to see that nothing changed.
  std::vector<std::string> tree() const {
    // Only paths are gathered, not contents. The iterator gives no fixed order, so the sort below
    // is what lets two snapshots of an unchanged folder compare equal.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path())) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir_;
  TestServices t_;
};

TEST_F(PathSafety, ANulByteIsRefusedByEveryCommandThatTakesAPath) {
  // The NUL is added as a one-character string because a "\0" inside a plain literal would end the
  // text there and the rest would be lost.
  const std::string cut = at("keep") + std::string(1, '\0') + "/junk";  // cut at the NUL it would name keep/
  // Cut at its NUL this names dest, a folder that exists, so a truncated destination would let the
  // move or copy succeed instead of failing by chance.
  const std::string cut_dest = at("dest") + std::string(1, '\0') + "x";
  const std::vector<std::pair<std::string, Json>> cases = {
      {"create_dir", {{"path", at("keep/new") + std::string(1, '\0') + "/x"}}},
      {"delete_item", {{"path", cut}}},
      {"rename_item", {{"oldPath", cut}, {"newName", "renamed"}}},
      {"move_item", {{"src", cut}, {"destDir", at("dest")}}},
      {"move_item", {{"src", at("keep/file")}, {"destDir", cut_dest}}},
      {"copy_item", {{"src", cut}, {"destDir", at("dest")}}},
      {"copy_item", {{"src", at("keep/file")}, {"destDir", cut_dest}}},
      {"move_entries", {{"paths", {at("keep/file"), cut}}, {"destDir", at("dest")}}},
      {"move_entries", {{"paths", {at("keep/file")}}, {"destDir", cut_dest}}},
      {"open_in_system", {{"path", cut}}},
      {"calculate_hash", {{"path", at("keep/file") + std::string(1, '\0') + "x"}, {"algorithm", "blake3"}}},
      {"eject_volume", {{"mountPoint", std::string("/") + std::string(1, '\0') + "x"}}},
  };
  // One snapshot serves all the cases: a refused command changes nothing, so keep/file and dest
  // are still there for the next one.
  const auto before = tree();
  for (const auto& [cmd, args] : cases) {
    EXPECT_EQ(error_of(call(t_.services, cmd, args)), kNulRefusal) << cmd << " " << args.dump();
    EXPECT_EQ(tree(), before) << cmd;
  }
  // The listing commands and disk_info name nothing with it, as before.
  EXPECT_EQ(error_of(call(t_.services, "list_directory", {{"path", cut}})), "Not found: " + cut);
  // disk_info gives no error for such a path: its answer is a success with all three sizes at
  // zero.
  EXPECT_EQ(testsupport::answer_tree(call(t_.services, "disk_info", {{"path", cut}})),
            (Json{{"total", 0}, {"used", 0}, {"available", 0}}));
}

TEST_F(PathSafety, ALinkWrittenAsAFolderIsTheLinkItself) {
  fs::create_directory_symlink(at("keep"), at("link"));
  // Ordinary path lookup follows the link for each of these spellings and ends in keep, so a
  // command that used them as written would act on the folder and its files.
  for (const std::string written : {"link/", "link/.", "link//./"}) {
    SCOPED_TRACE(written);
    // The first pass uses the link made above; each later one needs a new link, as the pass before
    // deleted it. The test for an existing link avoids a throw when a deletion failed.
    if (!fs::is_symlink(at("link"))) fs::create_directory_symlink(at("keep"), at("link"));
    EXPECT_TRUE(call(t_.services, "delete_item", {{"path", at(written)}}).ok());
    EXPECT_FALSE(fs::is_symlink(at("link")));
    EXPECT_EQ(read_file(at("keep/junk")), "junk");
  }

  fs::create_directory_symlink(at("keep"), at("link"));
  // Between devices a plain rename cannot work, so the move has to recreate the link and remove
  // the old one. Without a second device, dest in the same folder is used.
  const auto far = testsupport::temp_dir_on_other_device(dir_.path());
  const std::string dest = far ? far->path().string() : at("dest");
  const auto moved = call(t_.services, "move_entries", {{"paths", {at("link/")}}, {"destDir", dest}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  // The answer names the new place without the slash that was written after the source.
  EXPECT_EQ(testsupport::answer_tree(moved), Json::array({dest + "/link"}));
  EXPECT_TRUE(fs::is_symlink(dest + "/link"));
  EXPECT_FALSE(fs::is_symlink(at("link")));
  EXPECT_EQ(read_file(at("keep/junk")), "junk");
  EXPECT_EQ(read_file(at("keep/file")), "file");

  // A second name is used because dest/link is already taken when no other device was found above.
  fs::create_directory_symlink(at("keep"), at("link2"));
  const auto renamed = call(t_.services, "move_item", {{"src", at("link2/.")}, {"destDir", at("dest")}});
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  EXPECT_TRUE(fs::is_symlink(at("dest/link2")));
  EXPECT_TRUE(fs::is_directory(at("keep")));
}

TEST_F(PathSafety, ANameThatIsNotUtf8NeverReachesAnotherFile) {
  const std::string shown = at("bad\xEF\xBF\xBD");  // how the listing shows "bad\xFF"
  // Both files are shown as the same text, so a request with that text could mean either one. The
  // cases below must be refused although a file with exactly that name exists.
  write_file(at("bad\xFF"), "not utf-8");
  write_file(shown, "replacement character");
  const auto before = tree();
  const std::vector<std::pair<std::string, Json>> cases = {
      {"delete_item", {{"path", shown}}},
      {"rename_item", {{"oldPath", shown}, {"newName", "other"}}},
      {"copy_item", {{"src", shown}, {"destDir", at("dest")}}},
      {"move_entries", {{"paths", {shown}}, {"destDir", at("dest")}}},
      {"calculate_hash", {{"path", shown}, {"algorithm", "sha256"}}},
      {"create_dir", {{"path", shown + "/inner"}}},
  };
  for (const auto& [cmd, args] : cases) {
    EXPECT_EQ(error_of(call(t_.services, cmd, args)), kUtf8Refusal) << cmd;
    EXPECT_EQ(tree(), before) << cmd;
  }
  // Alone, each is what it is: the name with U+FFFD is acted on, the other one refused.
  fs::remove(at("bad\xFF"));
  // With the other file gone the text fits one file only, and the same request that was refused
  // above goes through.
  EXPECT_TRUE(call(t_.services, "calculate_hash", {{"path", shown}, {"algorithm", "sha256"}}).ok());
  write_file(at("bad\xFF"), "not utf-8");
  fs::remove(shown);
  // Now no file has exactly this name, but the remaining one is shown that way. The answer is the
  // UTF-8 refusal and not a deletion of that file.
  EXPECT_EQ(error_of(call(t_.services, "delete_item", {{"path", shown}})), kUtf8Refusal);
  EXPECT_EQ(read_file(at("bad\xFF")), "not utf-8");
}

}  // namespace
