// The trash end to end: sorvanta-headless moves a file to the trash, the desktop's own trash
// (GIO's trash:// over gvfs) shows it where it came from, and restore_from_trash brings it back.
#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "platform/system_trash.h"
#include "support/headless_session.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::read_file;
using testsupport::write_file;

// What the desktop's trash answers for `argv` after `gio`, on a private session bus.
std::string desktop_trash(const std::vector<std::string>& gio_args) {
  std::vector<std::string> argv{"/usr/bin/dbus-run-session", "--", "/usr/bin/gio"};
  argv.insert(argv.end(), gio_args.begin(), gio_args.end());
  auto outcome = platform::run_child(argv, std::chrono::seconds(30));
  if (!outcome) return "did not start: " + outcome.error().message();
  return outcome->out;
}

// A trash folder on one of the machine's volumes that holds items: the host's `empty_trash`
// covers every volume, so the test must not run where it would lose someone's files.
std::optional<fs::path> occupied_volume_trash() {
  for (const auto& dir : platform::volume_trashes(platform::host_file_system())) {
    std::error_code ec;
    if (fs::is_directory(dir.files(), ec) && !fs::is_empty(dir.files(), ec)) return dir.root;
  }
  return std::nullopt;
}

TEST(HeadlessTrash, TheDesktopTrashShowsTheItemAndRestoreBringsItBack) {
  if (!fs::exists("/usr/libexec/gvfsd-trash") || !fs::exists("/usr/bin/dbus-run-session")) {
    GTEST_SKIP() << "the desktop's trash (gvfs, dbus) is not installed";
  }
  if (auto occupied = occupied_volume_trash()) {
    GTEST_SKIP() << "the trash of a mounted volume holds items (" << occupied->string()
                 << "); emptying the trash here would remove them";
  }
  testsupport::TempDir home("sorvanta-trash-home");
  testsupport::ScopedEnv home_env("HOME", home.path().c_str());
  const std::string data = (home.path() / ".local/share").string();
  testsupport::ScopedEnv data_env("XDG_DATA_HOME", data.c_str());
  const std::string original = (home.path() / "docs/a b.txt").string();
  write_file(original, "hello");

  auto moved = testsupport::run_headless({{"move_to_trash", {{"path", original}}}});
  ASSERT_EQ(moved.at(1).at("ok"), nullptr) << moved.at(1).dump();
  EXPECT_FALSE(fs::exists(original));

  const std::string shown = desktop_trash({"info", "-a", "trash::orig-path", "trash:///a%20b.txt"});
  EXPECT_NE(shown.find("trash::orig-path: " + original), std::string::npos) << shown;
  EXPECT_NE(desktop_trash({"list", "trash://"}).find("a b.txt"), std::string::npos);

  auto listed = testsupport::run_headless({{"list_trash", Json::object()}});
  const Json& items = listed.at(1).at("ok");
  ASSERT_EQ(items.size(), 1u) << listed.at(1).dump();
  EXPECT_EQ(items[0]["original_path"], original);

  auto restored = testsupport::run_headless(
      {{"restore_from_trash", {{"trashPath", items[0]["trash_path"]}, {"originalPath", items[0]["original_path"]}}}});
  ASSERT_EQ(restored.at(1).at("ok"), nullptr) << restored.at(1).dump();
  EXPECT_EQ(read_file(original), "hello");
  EXPECT_EQ(desktop_trash({"list", "trash://"}), "");
  EXPECT_EQ(read_file(home.path() / ".sorvanta/trash_journal.json"), "[]");

  // The desktop restores an item of ours by its info file alone, recreating its folder.
  fs::remove_all(home.path() / "docs");
  write_file(original, "again");
  moved = testsupport::run_headless({{"move_to_trash", {{"path", original}}}});
  ASSERT_EQ(moved.at(1).at("ok"), nullptr) << moved.at(1).dump();
  fs::remove_all(home.path() / "docs");
  desktop_trash({"trash", "--restore", "trash:///a%20b.txt"});
  EXPECT_EQ(read_file(original), "again");
  EXPECT_TRUE(fs::is_empty(home.path() / ".local/share/Trash/info"));

  const std::string missing = (home.path() / "missing").string();
  auto batch = testsupport::run_headless({{"move_to_trash_batch", {{"paths", Json::array({missing, original})}}}});
  EXPECT_EQ(batch.at(1).at("ok"), Json::parse(R"({"moved":1,"failed":[")" + missing + R"("]})"));
  auto emptied = testsupport::run_headless({{"empty_trash", Json::object()}});
  EXPECT_EQ(emptied.at(1).at("ok"), nullptr);
  EXPECT_EQ(desktop_trash({"list", "trash://"}), "");
}

}  // namespace
