// The trash commands on the freedesktop home trash: moving, listing, restoring, emptying.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "commands/trash/empty_trash.h"
#include "commands/trash/list_trash.h"
#include "commands/trash/move_to_trash.h"
#include "commands/trash/move_to_trash_batch.h"
#include "commands/trash/restore_from_trash.h"
#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_journal.h"
#include "platform/file_ops.h"
#include "support/child.h"
#include "support/fault_fs.h"
#include "support/lock_probe.h"
#include "support/scoped_env.h"
#include "trash_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace native = commands::trash_native;
using commands::trash_native::Journal;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

// Runs the trash commands on real files under the fixture's home and checks three things together:
// the item in the trash, its info file and the journal record. The usual path is to write a file,
// move it to the trash, read it back through the listing and pass the listed trash path and
// original path to the restore. Other tests write items, info files and journals by hand, to reach
// states that a plain move does not leave. The trash and the journal stay in place for a whole
// test, so loops over cases either clear them or count on what earlier cases left.
class Trash : public trashtest::TrashFixture {};

// A file time given in milliseconds since the epoch.
fs::file_time_type file_time(std::uint64_t millis) {
  // The file clock may count from an epoch of its own, so the milliseconds go through the system
  // clock and are converted rather than used as a raw count.
  return fs::file_time_type::clock::from_sys(
      std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(millis)));
}

TEST_F(Trash, MovesAFileWithItsInfoFileAndRestoresIt) {
  // The space in the folder name makes the encoding of the recorded path visible, and the five
  // bytes of the content are the size expected below.
  write_file(at("a b/report.txt"), "hello");
  ASSERT_EQ(outcome(commands::move_to_trash(at("a b/report.txt"), platform::host_file_system())), "ok");
  EXPECT_FALSE(fs::exists(at("a b/report.txt")));
  EXPECT_EQ(read_file(trash_files() / "report.txt"), "hello");

  const std::string info = read_file(trash_info() / "report.txt.trashinfo");
  const std::string encoded = platform::encode_trash_path(at("a b/report.txt"));
  // The expected head is built with the same encoder as the info file, so this literal is what
  // pins the encoding. Without it, an encoder that left the space alone would still agree with
  // itself.
  EXPECT_NE(encoded.find("a%20b/report.txt"), std::string::npos);
  const std::string head = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=";
  ASSERT_TRUE(info.starts_with(head)) << info;
  // The time of the move is not known in advance, so only its form is checked. The whole rest of
  // the text must match, so nothing may follow the date but one newline.
  EXPECT_TRUE(std::regex_match(info.substr(head.size()), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n)"))) << info;
  struct stat st {};
  ASSERT_EQ(::stat(trash_files().c_str(), &st), 0);
  // The trash is open to its owner alone. The mask drops the file type bits, which stat returns in
  // the same field.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "report.txt");
  EXPECT_EQ(items[0].original_path, at("a b/report.txt"));
  EXPECT_EQ(items[0].trash_path, (trash_files() / "report.txt").string());
  EXPECT_EQ(items[0].size, 5u);
  EXPECT_FALSE(items[0].is_dir);
  EXPECT_GT(items[0].deleted_at, 0u);

  // The folder the file came from goes too, so the restore has to create it again before it can
  // put the file back.
  fs::remove_all(at("a b"));
  ASSERT_EQ(
      outcome(native::restore_from_trash(items[0].trash_path, items[0].original_path, platform::host_file_system())),
      "ok");
  EXPECT_EQ(read_file(at("a b/report.txt")), "hello");
  // A restore clears up after itself: the info file goes with the item, and its record leaves an
  // empty array in the journal, not a missing file.
  EXPECT_FALSE(fs::exists(trash_info() / "report.txt.trashinfo"));
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(Trash, AFolderRecordsItsTreeSize) {
  write_file(at("dir/one"), "123");
  write_file(at("dir/sub/two"), "4567");
  fs::create_directory_symlink("..", at("dir/sub/loop"));  // counts its own 2 bytes, never entered
  ASSERT_EQ(outcome(commands::move_to_trash(at("dir"), platform::host_file_system())), "ok");
  const auto journal = native::read_journal(platform::host_file_system());
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_TRUE(journal[0].is_dir);
  // Three bytes in one, four in sub/two and two for the link text make 9. Following the link would
  // lead from dir/sub back to dir and round again.
  EXPECT_EQ(journal[0].size, 9u);
  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].is_dir);
  EXPECT_EQ(items[0].size, 9u);
}

// A folder's size is what lies in it, as the listing counts it: a link to a folder ("/" in a
// Wine prefix, a network mount) counts its own length and is never walked; a link trashed
// itself is its own length too.
TEST_F(Trash, AFolderSizeNeverEntersALink) {
  const std::string big(1000, 'x');
  write_file(at("elsewhere/big"), big);
  write_file(at("prefix/drive_c/a.txt"), "12345");
  fs::create_directories(at("prefix/dosdevices"));
  fs::create_directory_symlink(at("elsewhere"), at("prefix/dosdevices/z:"));
  fs::create_symlink(at("elsewhere/big"), at("prefix/big.lnk"));
  fs::create_directory_symlink(at("elsewhere"), at("folder link"));
  // A link's size is the length of the target text it stores. The targets lie under the test's
  // home, whose length varies, so the expected sizes are computed here and not written as numbers.
  const auto link_size = [](const std::string& link) { return fs::read_symlink(link).string().size(); };
  // The 5 is a.txt. The link to the big file adds the length of its path, not the 1000 bytes it
  // leads to.
  const std::uint64_t in_prefix = 5 + link_size(at("prefix/dosdevices/z:")) + link_size(at("prefix/big.lnk"));
  const std::uint64_t of_link = link_size(at("folder link"));
  const struct {
    std::string path;
    std::uint64_t size;
  } cases[] = {{at("prefix"), in_prefix}, {at("folder link"), of_link}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The count covers what lies inside a folder, so a link given as the starting point yields 0.
    // The link's own length shows up only in the record and the listing, checked below.
    EXPECT_EQ(native::recursive_size(c.path, platform::host_file_system()), c.path == at("prefix") ? c.size : 0u);
    ASSERT_EQ(outcome(commands::move_to_trash(c.path, platform::host_file_system())), "ok");
    const auto journal = native::read_journal(platform::host_file_system());
    ASSERT_FALSE(journal.empty());
    // A move appends its record, so the last one belongs to this case. The first case's item is
    // still in the trash during the second, hence the search by original path below.
    EXPECT_EQ(journal.back().size, c.size);
    const auto items = listed();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const commands::TrashEntry& e) { return e.original_path == c.path; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->size, c.size);
  }
  // Trashing the links must leave the file behind them whole.
  EXPECT_EQ(read_file(at("elsewhere/big")), big);
}

// Counting stops at its bound with what it has counted: a huge tree cannot hold the trash.
TEST_F(Trash, AFolderSizeStopsCountingAtItsBound) {
  // Five files of one byte each in a flat folder make the size equal to the number of entries
  // counted, so each expected size below shows directly where the count stopped.
  for (const char* name : {"a", "b", "c", "d", "e"}) write_file(at(std::string("many/") + name), "1");
  const struct {
    std::size_t bound;
    // A bound of 3 yields 3 of the 5 bytes, a bound of 0 counts nothing, and one above the number
    // of files changes nothing.
    std::uint64_t size;
  } cases[] = {{0, 0}, {3, 3}, {5, 5}, {100, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(native::recursive_size(at("many"), platform::host_file_system(), c.bound), c.size) << c.bound;
  }
}

TEST_F(Trash, ATakenTrashNameGetsANumberThatTheRestoreSearchFinds) {
  write_file(at("one/report.txt"), "first");
  write_file(at("two/report.txt"), "second");
  ASSERT_EQ(outcome(commands::move_to_trash(at("one/report.txt"), platform::host_file_system())), "ok");
  ASSERT_EQ(outcome(commands::move_to_trash(at("two/report.txt"), platform::host_file_system())), "ok");
  // The number goes between stem and extension and starts at 2, so the file keeps its type. The
  // info file takes the numbered name too, with .trashinfo added.
  EXPECT_EQ(read_file(trash_files() / "report 2.txt"), "second");
  EXPECT_NE(read_file(trash_info() / "report 2.txt.trashinfo").find("two/report.txt"), std::string::npos);

  // The renamed item still shows where it came from, through its info file.
  std::map<std::string, std::string> origin;
  // Keyed by the name in the trash, because both items had the same file name where they came from
  // and would overwrite each other in the map.
  for (const auto& item : listed()) origin[fs::path(item.trash_path).filename()] = item.original_path;
  EXPECT_EQ(origin["report.txt"], at("one/report.txt"));
  EXPECT_EQ(origin["report 2.txt"], at("two/report.txt"));

  // report.txt is gone from the trash: the search restores report 2.txt in its place.
  fs::rename(trash_files() / "report.txt", home_.path() / "elsewhere");
  // The path asked for no longer exists, so the restore looks among the other items. It accepts
  // report 2.txt because that item's info file names the target given here.
  ASSERT_EQ(outcome(native::restore_from_trash((trash_files() / "report.txt").string(), at("two/report.txt"),
                                               platform::host_file_system())),
            "ok");
  EXPECT_EQ(read_file(at("two/report.txt")), "second");
  EXPECT_FALSE(fs::exists(trash_info() / "report 2.txt.trashinfo"));
  const auto journal = native::read_journal(platform::host_file_system());
  // Only the record of the item that was restored goes. The one for one/report.txt stays, although
  // its file was taken out of the trash by hand.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].original_path, at("one/report.txt"));
}

TEST_F(Trash, TheRestoreSearchTakesStemExtensionAndTheSameOrigin) {
  const std::string wanted = at("out/restored");
  const std::string other = at("elsewhere/restored");
  // A match starts with the stem asked for, ends in the same extension with the same case, and has
  // an info file naming the wanted path. No number is required, so reports.txt answers for
  // report.txt, while notes.txt does not answer for notes, which has no extension. Only the last
  // extension counts in a.tar.gz, and the leading dot of .env starts none.
  const struct {
    const char* target;
    std::vector<std::pair<const char*, const std::string*>> present;  // name, its info's path (none: no info)
    const char* restored;                                             // nullptr: not found
  } cases[] = {
      {"notes", {{"notes.txt", &wanted}, {"notes 2", &wanted}}, "notes 2"},
      {"notes", {{"notes.txt", &wanted}}, nullptr},
      {"report.txt", {{"reports.txt", &wanted}}, "reports.txt"},
      {"report.txt", {{"report.TXT", &wanted}}, nullptr},
      {".env", {{".env 2", &wanted}}, ".env 2"},
      {"a.tar.gz", {{"a.tar 2.gz", &wanted}}, "a.tar 2.gz"},
      // Another item of that name, from another folder or of unknown origin, is not this one.
      {"report.txt", {{"report 2.txt", &other}}, nullptr},
      {"report.txt", {{"report 2.txt", nullptr}}, nullptr},
      {"report.txt", {{"report 2.txt", &other}, {"report 3.txt", &wanted}}, "report 3.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case needs an empty trash and a free target. A file restored by the case before would
    // otherwise stop this one with an "Already exists" answer.
    fs::remove_all(trash());
    fs::remove_all(at("out"));
    fs::create_directories(trash_files());
    for (const auto& [name, origin] : c.present) {
      // Every item holds its own name as content, so reading the restored file later tells which
      // candidate was taken.
      write_file(trash_files() / name, name);
      if (origin != nullptr)
        write_file(trash_info() / (std::string(name) + ".trashinfo"), platform::trash_info_text(*origin, 0));
    }
    const auto result = native::restore_from_trash((trash_files() / c.target).string(), wanted,
                                                   platform::host_file_system());
    if (c.restored == nullptr) {
      // The error names the path that was asked for, not a near match that was turned down.
      EXPECT_EQ(outcome(result), "Not found: " + (trash_files() / c.target).string());
      EXPECT_FALSE(fs::exists(wanted));
    } else {
      ASSERT_EQ(outcome(result), "ok");
      EXPECT_EQ(read_file(wanted), c.restored);
    }
  }
}

TEST_F(Trash, RestoringOneOfTwoSameNamedItemsKeepsTheOtherRestorable) {
  write_file(at("one/report.txt"), "first");
  write_file(at("two/report.txt"), "second");
  ASSERT_EQ(outcome(commands::move_to_trash(at("one/report.txt"), platform::host_file_system())), "ok");
  ASSERT_EQ(outcome(commands::move_to_trash(at("two/report.txt"), platform::host_file_system())), "ok");
  const std::string first = (trash_files() / "report.txt").string();
  ASSERT_EQ(outcome(native::restore_from_trash(first, at("one/report.txt"), platform::host_file_system())), "ok");
  EXPECT_EQ(read_file(at("one/report.txt")), "first");
  // Both items had the same file name, so a record picked by name alone could be the wrong one.
  // The record that remains must be that of two/report.txt.
  const auto records = native::read_journal(platform::host_file_system());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original_path, at("two/report.txt"));

  // Restoring it again, once the restored file has moved on, takes nothing else from the trash.
  fs::remove_all(at("one"));
  // By name, report 2.txt would fit this request. Its info file says it came from the other
  // folder, so the restore answers that nothing was found rather than bring back someone else's
  // file.
  EXPECT_EQ(outcome(native::restore_from_trash(first, at("one/report.txt"), platform::host_file_system())),
            "Not found: " + first);
  EXPECT_FALSE(fs::exists(at("one/report.txt")));
  EXPECT_EQ(read_file(trash_files() / "report 2.txt"), "second");

  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].original_path, at("two/report.txt"));
  // The values the listing gives are enough to restore the second item, whose name in the trash
  // differs from its original one.
  ASSERT_EQ(
      outcome(native::restore_from_trash(items[0].trash_path, items[0].original_path, platform::host_file_system())),
      "ok");
  EXPECT_EQ(read_file(at("two/report.txt")), "second");
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(Trash, AnItemWithoutARecordTakesItsOriginFromItsInfoFile) {
  write_file(at("a b/doc.txt"), "doc");
  ASSERT_EQ(outcome(commands::move_to_trash(at("a b/doc.txt"), platform::host_file_system())), "ok");
  ASSERT_TRUE(
      native::write_journal({}, platform::host_file_system()));  // as when the program stops before it records the move

  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "doc.txt");
  EXPECT_EQ(items[0].original_path, at("a b/doc.txt"));
  fs::remove_all(at("a b"));
  // The journal is empty here, so the restore must not depend on finding a record to remove. It
  // still deletes the info file.
  ASSERT_EQ(
      outcome(native::restore_from_trash(items[0].trash_path, items[0].original_path, platform::host_file_system())),
      "ok");
  EXPECT_EQ(read_file(at("a b/doc.txt")), "doc");
  EXPECT_FALSE(fs::exists(trash_info() / "doc.txt.trashinfo"));
}

TEST_F(Trash, SameNamedItemsFromOneFolderKeepTheirOwnRecords) {
  const std::string origin = at("x.txt");
  // Key, original path and name are equal in both records, so the deletion time alone tells which
  // record belongs to which item. An hour between them is far more than the few seconds a match
  // allows.
  const std::time_t first = 1700000000;
  const std::time_t second = first + 3600;
  write_file(trash_files() / "x.txt", "1");
  write_file(trash_files() / "x 2.txt", "22");
  write_file(trash_info() / "x.txt.trashinfo", platform::trash_info_text(origin, first));
  write_file(trash_info() / "x 2.txt.trashinfo", platform::trash_info_text(origin, second));
  // Written in the other order, so that the oldest record is not the first item's.
  ASSERT_TRUE(native::write_journal({{"x.txt", origin, "x.txt", 2, false, second * 1000 + 400},
                                     {"x.txt", origin, "x.txt", 1, false, first * 1000 + 400}},
                                    platform::host_file_system()));
  std::map<std::string, std::uint64_t> times;
  // Info files hold whole seconds, so the extra 400 milliseconds prove that each listed time comes
  // from a record, and from the right one.
  for (const auto& item : listed()) times[fs::path(item.trash_path).filename()] = item.deleted_at;
  EXPECT_EQ(times["x.txt"], first * 1000 + 400);
  EXPECT_EQ(times["x 2.txt"], second * 1000 + 400);

  ASSERT_EQ(
      outcome(native::restore_from_trash((trash_files() / "x 2.txt").string(), origin, platform::host_file_system())),
      "ok");
  // Removing the oldest record, or the first one with this key and path that belongs to x.txt,
  // would leave the wrong time behind. What must remain is the record of x.txt, the earlier of the
  // two.
  const auto records = native::read_journal(platform::host_file_system());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].deleted_at, first * 1000 + 400);
}

// TZ for one test, read again by the time functions on the way in and out.
class LocalZone {
 public:
  explicit LocalZone(const char* tz) : env_(std::in_place, "TZ", tz) { ::tzset(); }
  // The variable has to be put back before tzset reads it. In the other order the C library would
  // keep this test's zone for the tests that follow.
  ~LocalZone() {
    env_.reset();
    ::tzset();
  }

 private:
  // Held as an optional so that the destructor can end it early. A plain member would be destroyed
  // only after the destructor's body, too late for the tzset call there.
  std::optional<testsupport::ScopedEnv> env_;
};

TEST_F(Trash, TheListedTimeIsWhenTheItemWasTrashed) {
  // In a TZ value the sign counts westwards, so -5:30 means five and a half hours ahead of UTC.
  const LocalZone zone("IST-5:30");
  constexpr std::uint64_t kChanged = 1577934245000;     // 2020-01-02T03:04:05Z, the file's last change
  constexpr std::uint64_t kInfoDate = 1680655028000;    // 2023-04-05T06:07:08 at UTC+5:30
  constexpr std::uint64_t kRecorded = kInfoDate - 600;  // the journal's time, taken just before
  // The sources are tried in the order of the first three cases. The last two have an info file
  // whose date is unusable, one for its form and one because February has no 30th day. Such a date
  // is dropped, not rolled over into March, and the last change is listed.
  const struct {
    const char* what;
    bool recorded;
    const char* info_date;  // nullptr: no info file
    std::uint64_t listed;
  } cases[] = {
      {"the journal's time first", true, "2023-04-05T06:07:08", kRecorded},
      {"else the info file's deletion date, in local time", false, "2023-04-05T06:07:08", kInfoDate},
      {"else the last change", false, nullptr, kChanged},
      {"a deletion date that is not one", false, "2023-04-05 06:07", kChanged},
      {"a date that does not exist", false, "2023-02-30T06:07:08", kChanged},
  };
  // An explicit time in 2020 cannot be mistaken for the moment the test wrote the file.
  const auto changed = file_time(kChanged);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash());
    write_file(trash_files() / "old.txt", "x");
    fs::last_write_time(trash_files() / "old.txt", changed);
    if (c.info_date != nullptr) {
      write_file(
          trash_info() / "old.txt.trashinfo",
          "[Trash Info]\nPath=" + platform::encode_trash_path(at("old.txt")) + "\nDeletionDate=" + c.info_date + "\n");
    }
    Journal records;
    // This time is 600 milliseconds before the info file's date: near enough for the record to
    // attach to the item, yet different, so the listing shows which source it used.
    if (c.recorded) records.push_back({"old.txt", at("old.txt"), "old.txt", 1, false, kRecorded});
    // The journal is written even without a record, which replaces the one an earlier case left.
    ASSERT_TRUE(native::write_journal(records, platform::host_file_system()));
    const auto items = listed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].deleted_at, c.listed);
  }

  // Trashed now, the file lists the time of its move, not of its last change.
  write_file(at("new.txt"), "y");
  // The old time of change travels with the file into the trash, so only the time of the move
  // itself can explain the value expected below.
  fs::last_write_time(at("new.txt"), changed);
  ASSERT_EQ(outcome(commands::move_to_trash(at("new.txt"), platform::host_file_system())), "ok");
  const auto journal = native::read_journal(platform::host_file_system());
  ASSERT_FALSE(journal.empty());
  // The item of the last case, old.txt, is still in the trash, so the new one is picked out by its
  // name.
  for (const auto& item : listed()) {
    if (item.name == "new.txt") EXPECT_EQ(item.deleted_at, journal.back().deleted_at);
  }
}

// A record is an item's only when its time lies within a few seconds of the item's own deletion
// date, both read on the local clock: here one with summer time, whose autumn hour repeats.
TEST_F(Trash, ARecordAttachesOnlyNearItsItemsDeletionDate) {
  // Summer time ends on the last Sunday of October at three o'clock, when clocks go back to two.
  // On 2023-10-29 the time 02:30 therefore comes twice, an hour apart.
  const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  constexpr std::uint64_t kFirstPass = 1698539400000;   // 2023-10-29T02:30:00 in summer time
  constexpr std::uint64_t kSecondPass = 1698543000000;  // the same clock an hour later, in winter time
  // An info file's date names no zone, so 02:30 may mean either pass, and a record near either one
  // attaches. A record 700 milliseconds early still counts as near, one 60 seconds early does not.
  const struct {
    const char* what;
    std::uint64_t recorded;
    bool attached;
  } cases[] = {
      {"recorded just before the date, as a move of ours is", kFirstPass - 700, true},
      {"in the repeated hour's first pass", kFirstPass + 300, true},
      {"in its second pass", kSecondPass + 300, true},
      {"a minute before", kFirstPass - 60000, false},
      {"a day before: left when another program restored an earlier item", kFirstPass - 86400000, false},
  };
  const std::string origin = at("doc.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash());
    write_file(trash_files() / "doc.txt", "x");
    write_file(trash_info() / "doc.txt.trashinfo",
               "[Trash Info]\nPath=" + platform::encode_trash_path(origin) + "\nDeletionDate=2023-10-29T02:30:00\n");
    // The recorded name differs from the file's name, which makes it visible in the listing
    // whether the record was attached.
    ASSERT_TRUE(native::write_journal({{"doc.txt", origin, "recorded name", 1, false, c.recorded}},
                                      platform::host_file_system()));
    const auto items = listed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, c.attached ? "recorded name" : "doc.txt");
    // Without the record the time comes from the info file, so it must differ from the recorded
    // one. The origin does not depend on the record, since the info file gives it in every case.
    EXPECT_EQ(items[0].deleted_at == c.recorded, c.attached);
    EXPECT_EQ(items[0].original_path, origin);
  }
}

// A record left behind when another program restored its item does not attach to an item
// trashed later from the same path, and the next emptying drops it, even when that item stays.
TEST_F(Trash, AStaleRecordOfTheSamePathIsListedApartAndEmptiedAway) {
  const LocalZone zone("IST-5:30");
  const std::string origin = at("doc.txt");
  constexpr std::time_t kTrashedAgain = 1700000000;
  // The record is a day older than the item's info file: 1699913600000 against 1700000000000
  // milliseconds. Key and path are the same, so only the time can keep them apart.
  ASSERT_TRUE(native::write_journal({{"doc.txt", origin, "doc.txt", 3, false, (kTrashedAgain - 86400) * 1000ull}},
                                    platform::host_file_system()));
  write_file(trash_files() / "doc.txt", "new");
  write_file(trash_info() / "doc.txt.trashinfo", platform::trash_info_text(origin, kTrashedAgain));

  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].deleted_at, kTrashedAgain * 1000ull);
  EXPECT_EQ(items[0].original_path, origin);

  testsupport::FaultFs files;
  files.mountinfo = "";  // the home trash alone
  // Only the removal of this one item is refused. For other paths the empty error code means no
  // failure.
  files.fail_when(testsupport::Call::RemoveTree, [&](const fs::path& path, const fs::path&) {
    return path == trash_files() / "doc.txt" ? std::make_error_code(std::errc::permission_denied) : std::error_code{};
  });
  // An item that cannot be removed does not make the emptying fail. It stays where it is, and the
  // stale record still goes because it does not belong to that item.
  ASSERT_EQ(outcome(native::empty_trash(files)), "ok");
  EXPECT_EQ(read_file(trash_files() / "doc.txt"), "new");
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(Trash, ARestoreNeverReplacesWhatStandsAtTheOriginalPath) {
  // Files and folders are tried apart because a plain rename treats them differently: it silently
  // replaces an existing file, but refuses a folder that is not empty.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    const std::string item = at(folder ? "dir" : "file.txt");
    folder ? write_file(fs::path(item) / "inside", "old") : write_file(item, "old");
    ASSERT_EQ(outcome(commands::move_to_trash(item, platform::host_file_system())), "ok");
    folder ? write_file(fs::path(item) / "new", "new") : write_file(item, "new");

    const auto trash_path = (trash_files() / fs::path(item).filename()).string();
    EXPECT_EQ(outcome(native::restore_from_trash(trash_path, item, platform::host_file_system())),
              "Already exists: " + item);
    // A refused restore leaves both the item and its info file, so it can be tried again once the
    // path is free.
    EXPECT_TRUE(fs::exists(trash_path));
    EXPECT_TRUE(fs::exists(trash_info() / (fs::path(item).filename().string() + ".trashinfo")));
    if (folder) {
      // The trashed folder is not merged into the new one either: nothing of its content may
      // appear there.
      EXPECT_FALSE(fs::exists(fs::path(item) / "inside"));
      EXPECT_EQ(read_file(fs::path(item) / "new"), "new");
    } else {
      EXPECT_EQ(read_file(item), "new");
    }
  }
  // The trash is not cleared between the two rounds, so both records must have outlived their
  // refused restores.
  EXPECT_EQ(native::read_journal(platform::host_file_system()).size(), 2u);
}

TEST_F(Trash, ItemsTrashedElsewhereAreListedWithoutOrigin) {
  write_file(trash_files() / "foreign.txt", "x");
  // A name with a leading dot is passed over by the listing, which is why one item is expected and
  // not two.
  write_file(trash_files() / ".hidden", "x");
  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "foreign.txt");
  EXPECT_EQ(items[0].original_path, "");
  EXPECT_EQ(outcome(native::restore_from_trash(items[0].trash_path, "", platform::host_file_system())),
            "Original path unknown (not deleted by Sorvanta)");
  // The missing item is reported before the missing origin: with neither present, the answer is
  // "Not found".
  EXPECT_EQ(
      outcome(native::restore_from_trash((trash_files() / "gone.txt").string(), "", platform::host_file_system())),
      "Not found: " + (trash_files() / "gone.txt").string());
}

TEST_F(Trash, ListsNewestFirstAndTheOlderRecordOfARepeatedKey) {
  write_file(trash_files() / "old", "1");
  write_file(trash_files() / "new", "2");
  fs::last_write_time(trash_files() / "old", file_time(1577934245000));  // 2020
  // Neither item has an info file, so no date can choose between the two records of this key, and
  // the older one wins, by a single millisecond. Its time in 2023 also puts the item ahead of the
  // one last changed in 2020.
  ASSERT_TRUE(native::write_journal(
      {{"new", "/first/new", "new", 1, false, 1700000000000}, {"new", "/second/new", "new", 1, false, 1700000000001}},
      platform::host_file_system()));
  const auto items = listed();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "new");
  EXPECT_EQ(items[0].original_path, "/first/new");
  EXPECT_EQ(items[1].name, "old");
  // The file goes to the target given by the caller, not to the recorded path. The record removed
  // is the one the listing had shown, so the younger one is left.
  ASSERT_EQ(outcome(native::restore_from_trash(items[0].trash_path, at("new"), platform::host_file_system())), "ok");
  const auto journal = native::read_journal(platform::host_file_system());
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].original_path, "/second/new");
}

TEST_F(Trash, AJournalLackingAKeyCountsAsEmptyAndTheNextMoveStartsAfresh) {
  write_file(trash_files() / "kept.txt", "x");
  // The record has no deletion time. One incomplete record makes the whole journal read as empty,
  // so the listing gives no origin for an item that has no info file.
  write_file(journal(),
             R"([{"key":"kept.txt","original_path":"/a/kept.txt","name":"kept.txt","size":1,"is_dir":false}])");
  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].original_path, "");
  write_file(at("next.txt"), "y");
  ASSERT_EQ(outcome(commands::move_to_trash(at("next.txt"), platform::host_file_system())), "ok");
  const auto journal = native::read_journal(platform::host_file_system());
  // The next move writes its own record alone. The incomplete one is not carried over.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].original_path, at("next.txt"));
}

// A move that has happened is never answered as a failure: when its record cannot be written
// (the journal busy in another program, or unwritable), the item's info file gives the listing
// and the restore its origin, and the failure goes to the log.
TEST_F(Trash, AMoveWhoseRecordCannotBeWrittenSucceedsAndStaysRestorable) {
  // With no waiting time a held lock is reported at once, so the busy case does not slow the test
  // down.
  testsupport::ScopedLockWait no_wait(std::chrono::milliseconds(0));
  const struct {
    const char* what;
    // What it returns is kept alive by the caller for as long as the journal should stay blocked.
    // The second case returns nothing to hold, since its obstacle is a file on disk.
    std::function<std::unique_ptr<testsupport::HeldElsewhere>()> block;
    std::string logged;
  } cases[] = {
      {"the journal busy",
       [&] {
         fs::create_directories(journal().parent_path());
         return std::make_unique<testsupport::HeldElsewhere>(fs::path(journal().string() + ".lock"));
       },
       "the trash journal is busy; try again later"},
      {"the journal unwritable",
       [&] {
         // A plain file in place of the journal's folder makes it impossible to create that
         // folder, whatever rights the test runs with.
         fs::remove_all(journal().parent_path());
         write_file(journal().parent_path(), "a file where the folder should be");
         return nullptr;
       },
       "cannot create folder "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(at("doc.txt"), "x");
    testsupport::FaultFs files;
    {
      // The lock is held during the move only and released at the end of this block, before the
      // listing and the restore. The file of the second case stays, so there the restore too has
      // to manage without a writable journal.
      const auto blocked = c.block();
      EXPECT_EQ(outcome(commands::move_to_trash(at("doc.txt"), files)), "ok");
    }
    ASSERT_EQ(files.logged().size(), 1u);
    EXPECT_NE(files.logged()[0].find(c.logged), std::string::npos) << files.logged()[0];
    EXPECT_FALSE(fs::exists(at("doc.txt")));
    const auto items = listed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].original_path, at("doc.txt"));
    ASSERT_EQ(
        outcome(native::restore_from_trash(items[0].trash_path, items[0].original_path, platform::host_file_system())),
        "ok");
    EXPECT_EQ(read_file(at("doc.txt")), "x");
    // This removes either the journal's folder or the file that stood in for it, so that no case
    // leaves its obstacle behind.
    fs::remove_all(journal().parent_path());
  }
}

TEST_F(Trash, ABatchGoesOnPastAFailure) {
  write_file(at("here"), "x");
  // The missing path comes first, so the second file is moved only if the batch carries on after
  // the failure.
  const auto result = commands::move_to_trash_batch({at("missing"), at("here")}, platform::host_file_system());
  EXPECT_EQ(result.moved, 1u);
  EXPECT_EQ(result.failed, std::vector<std::string>{at("missing")});
  EXPECT_EQ(outcome(commands::move_to_trash(at("missing"), platform::host_file_system())),
            "Not found: " + at("missing"));
  // System calls read a path only up to the NUL byte and would act on "here" instead, a different
  // path from the one given. The whole path is refused for that reason.
  const std::string cut = at("here") + std::string(1, '\0') + "x";
  EXPECT_EQ(outcome(commands::move_to_trash(cut, platform::host_file_system())),
            "IO error: the path contains a NUL byte");
  // The target is checked before the item is looked up: "here" has already been moved away by the
  // batch, yet the answer is about the NUL byte and not "Not found".
  EXPECT_EQ(outcome(commands::trash_native::restore_from_trash(at("here"), cut, platform::host_file_system())),
            "IO error: the path contains a NUL byte");
}

TEST_F(Trash, EmptyingRemovesLinksNotWhatTheyLeadTo) {
  write_file(at("outside/keep.txt"), "keep");
  write_file(at("victim/file"), "x");
  fs::create_directories(at("victim/sub"));
  // One link lies deep inside a trashed folder and the other is a trashed item itself, since
  // removing a tree and removing a single item could treat links differently.
  fs::create_directory_symlink(at("outside"), at("victim/sub/link"));
  fs::create_directory_symlink(at("outside"), at("dirlink"));
  ASSERT_EQ(outcome(commands::move_to_trash(at("victim"), platform::host_file_system())), "ok");
  ASSERT_EQ(outcome(commands::move_to_trash(at("dirlink"), platform::host_file_system())), "ok");
  // Emptying covers more than the listing shows: an info file without an item and a hidden file
  // must go as well.
  write_file(trash_info() / "orphan.trashinfo", "[Trash Info]\n");
  write_file(trash_files() / ".hidden", "x");

  ASSERT_EQ(outcome(native::empty_trash(home_trash_only_)), "ok");
  EXPECT_EQ(read_file(at("outside/keep.txt")), "keep");
  EXPECT_TRUE(fs::is_empty(trash_files()));
  EXPECT_TRUE(fs::is_empty(trash_info()));
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(Trash, EmptyingAnUnreadableTrashStillResetsTheJournal) {
  // The record has no item behind it, and the test puts nothing into the trash. Emptying must
  // still succeed and clear the journal.
  ASSERT_TRUE(native::write_journal({{"k", "/p/k", "k", 0, false, 0}}, platform::host_file_system()));
  ASSERT_EQ(outcome(native::empty_trash(home_trash_only_)), "ok");
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(Trash, WithoutAHomeListingAndEmptyingFail) {
  // A null value takes the variable away. Both go, so that neither can supply a home folder, and
  // the commands must answer with an error rather than an empty listing.
  testsupport::ScopedEnv no_home("HOME", nullptr);
  testsupport::ScopedEnv no_profile("USERPROFILE", nullptr);
  EXPECT_EQ(native::list_trash(platform::host_file_system()).error().to_string(), "Cannot get home directory");
  EXPECT_EQ(native::empty_trash(platform::host_file_system()).error().to_string(), "Cannot get home directory");
}

TEST_F(Trash, XdgDataHomeMovesTheHomeTrash) {
  // The freedesktop rules place the home trash in the Trash folder under XDG_DATA_HOME when that
  // is set.
  testsupport::ScopedEnv data("XDG_DATA_HOME", (home_.path() / "data").c_str());
  write_file(at("f"), "x");
  ASSERT_EQ(outcome(commands::move_to_trash(at("f"), platform::host_file_system())), "ok");
  EXPECT_TRUE(fs::exists(home_.path() / "data/Trash/files/f"));
  EXPECT_TRUE(fs::exists(home_.path() / "data/Trash/info/f.trashinfo"));
}

TEST_F(Trash, ItemsThatGioTrashedAreListedWithTheirOrigin) {
  const std::string data = (home_.path() / ".local/share").string();
  // gio runs as a separate program and finds the home trash through this variable, so it has to
  // name the same folder these tests read.
  testsupport::ScopedEnv data_home("XDG_DATA_HOME", data.c_str());
  // The local setting makes gio work on the files directly, without the desktop's virtual file
  // system service.
  testsupport::ScopedEnv local_vfs("GIO_USE_VFS", "local");
  write_file(at("by gio.txt"), "gio");
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
  // The double dash ends the options, so the path is taken as a path whatever it starts with.
  const auto gio = testsupport::run_child({"/usr/bin/gio", "trash", "--", at("by gio.txt")}, "");
  ASSERT_EQ(gio.exit_status, 0) << gio.err;
  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "by gio.txt");
  // Its info file reads as ours do: where it came from and when.
  EXPECT_EQ(items[0].original_path, at("by gio.txt"));
  EXPECT_EQ(items[0].size, 3u);
  const auto info = native::read_info(platform::home_trash(home_.path()), "by gio.txt", platform::host_file_system());
  EXPECT_EQ(info.origin, fs::path(at("by gio.txt")));
  EXPECT_TRUE(info.deleted_at);
}

// A trash folder on a mounted volume sends its items back onto that volume only: an origin
// elsewhere (however written) lists the item without one, so that it cannot be restored.
TEST_F(Trash, AVolumesTrashSendsItsItemsOnlyOntoThatVolume) {
  const fs::path volume = home_.path() / "usb";
  const fs::path outside = home_.path() / ".config/autostart";
  fs::create_directories(outside);
  fs::create_directories(volume);
  fs::create_directory_symlink(outside, volume / "link");
  // The trash of one user at the top of a volume, named after the user's number as the freedesktop
  // rules have it.
  const fs::path root = volume / (".Trash-" + std::to_string(::getuid()));
  // Relative paths start at the volume's top, so photos/../../evil.desktop climbs one level above
  // it. The check has to come after decoding, or %2e%2e would slip through, and has to compare
  // whole folder names, or usb2 would pass as part of usb. It must also follow links, because
  // link/evil.desktop looks as if it were inside.
  const struct {
    const char* name;
    std::string path;    // `Path=` as written; empty: no info file
    std::string origin;  // listed; empty: none
  } cases[] = {
      {"absolute-outside", platform::encode_trash_path((outside / "evil.desktop").string()), ""},
      {"relative-up", "../.config/autostart/evil.desktop", ""},
      {"relative-up-inside", "photos/../../evil.desktop", ""},
      {"encoded-up", "%2e%2e/.config/autostart/evil.desktop", ""},
      {"encoded-up-upper", "photos/%2E%2E/%2e%2E/evil.desktop", ""},
      {"sibling-sharing-the-prefix", platform::encode_trash_path(volume.string() + "2/evil.desktop"), ""},
      {"the-top-itself", platform::encode_trash_path(volume.string()), ""},
      {"through-a-link-on-the-volume", "link/evil.desktop", ""},
      {"nul-byte", "photos/a%00b", ""},
      {"fine-relative", "photos/a%20b.jpg", (volume / "photos/a b.jpg").string()},
      {"fine-absolute", platform::encode_trash_path((volume / "docs/x.txt").string()),
       (volume / "docs/x.txt").string()},
      // A record of ours keyed by the same name is no origin for an item of the volume.
      {"doc.txt", "", ""},
  };
  for (const auto& c : cases) {
    write_file(root / "files" / c.name, "x");
    if (!c.path.empty()) {
      write_file(root / "info" / (std::string(c.name) + ".trashinfo"),
                 "[Trash Info]\nPath=" + c.path + "\nDeletionDate=2026-12-16T17:04:05\n");
    }
  }
  ASSERT_TRUE(native::write_journal({{"doc.txt", at("doc.txt"), "doc.txt", 1, false, 1700000000000}},
                                    platform::host_file_system()));
  // The home trash keeps taking absolute paths from anywhere.
  write_file(trash_files() / "home.txt", "x");
  // The same kind of path, absolute and far from the trash, is accepted here because this item
  // lies in the home trash.
  write_file(trash_info() / "home.txt.trashinfo", platform::trash_info_text("/srv/shared/home.txt", 1700000000));

  testsupport::FaultFs files;
  // In the mountinfo format the fifth field is the mount point. The second line thus turns the
  // plain folder usb into a mounted volume for the commands, without a real mount.
  files.mountinfo = "28 1 254:0 / /no-such-root-mount rw - ext4 /dev/vda rw\n40 28 0:5 / " + volume.string() +
                    " rw - ext4 none rw\n";
  const auto items = native::list_trash(files);
  ASSERT_TRUE(items) << items.error().to_string();
  std::map<std::string, std::string> origins;
  for (const auto& item : items.value()) origins[item.trash_path] = item.original_path;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto listed = origins.find((root / "files" / c.name).string());
    // A refused origin does not hide the item. It is still listed, with an empty origin, and a
    // restore without an origin is turned down.
    ASSERT_NE(listed, origins.end());
    EXPECT_EQ(listed->second, c.origin);
  }
  EXPECT_EQ(origins[(trash_files() / "home.txt").string()], "/srv/shared/home.txt");
}

TEST(TrashInfo, PathsAreEncodedAndRead) {
  // The slash stays, the percent sign is encoded so that decoding is unambiguous, and a letter of
  // two UTF-8 bytes becomes two escapes with capital digits. Decoding accepts small digits as
  // well, as other programs may write them.
  EXPECT_EQ(platform::encode_trash_path("/a b/%x/\xc3\xa9"), "/a%20b/%25x/%C3%A9");
  EXPECT_EQ(platform::decode_trash_path("/a%20b/%25x/%C3%a9"), "/a b/%x/\xc3\xa9");
  // An escape that is cut short or not hexadecimal gives no path at all, rather than a path with
  // the odd characters left in.
  EXPECT_FALSE(platform::decode_trash_path("/a%2"));
  EXPECT_FALSE(platform::decode_trash_path("/a%zz"));
  // The second field is the top of the volume. It is empty for the home trash, so a relative path
  // has nothing to start from there and is refused below.
  const platform::TrashDir home{"/h/Trash", {}};
  const platform::TrashDir volume{"/mnt/v/.Trash-1000", "/mnt/v"};
  // Carriage returns at the line ends are tolerated, and the bad date does not matter, since only
  // the path is read here.
  EXPECT_EQ(platform::trash_info_original("[Trash Info]\r\nPath=/a%20b\r\nDeletionDate=x\r\n", home), "/a b");
  EXPECT_EQ(platform::trash_info_original("[Trash Info]\nPath=dir/f\n", volume), "/mnt/v/dir/f");
  EXPECT_FALSE(platform::trash_info_original("[Trash Info]\nPath=dir/f\n", home));
  // A Path line counts only under the Trash Info heading.
  EXPECT_FALSE(platform::trash_info_original("[Other]\nPath=/a\n", home));
  EXPECT_EQ(platform::numbered_trash_name("report.txt", 2), "report 2.txt");
  EXPECT_EQ(platform::numbered_trash_name("notes", 3), "notes 3");
  // The leading dot is part of the name and starts no extension, so the number goes at the end and
  // not in front of the dot.
  EXPECT_EQ(platform::numbered_trash_name(".env", 2), ".env 2");
}

}  // namespace
