// Each operation that writes our files or the user's, run with the 1st, 2nd, ... call of the
// seam failing until it goes through; after every run its invariant holds.
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/classify/ai_execute_classify.h"
#include "commands/files/copy_item.h"
#include "commands/files/move_item.h"
#include "commands/scan/list_files_by_kind.h"
#include "commands/trash/empty_trash.h"
#include "commands/trash/list_trash.h"
#include "commands/trash/move_to_trash.h"
#include "commands/trash/move_to_trash_batch.h"
#include "commands/trash/restore_from_trash.h"
#include "commands/trash/trash_journal.h"
#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "commands/zip/decrypt_zip.h"
#include "commands/zip/export_encrypted_zip.h"
#include "platform/file_ops.h"
#include "runtime/runtime.h"
#include "services/json_file_store.h"
#include "support/recording_sink.h"
#include "support/seam_sweep.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "unit/commands/trash/trash_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace native = commands::trash_native;
using testsupport::FaultFs;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::SweepRun;
using testsupport::write_file;
using Strings = std::vector<std::string>;

// The hidden names in `folder`: the temporaries a write leaves when it does not clean up.
Strings hidden_names(const fs::path& folder) {
  // The calls that take an error code do not throw: a folder that is missing or cannot be read
  // ends the loop, and the result is what was found so far. A check can therefore ask about a
  // folder that a failed run never made.
  Strings out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) out.push_back(name);
  }
  return out;
}

// The names in `folder`, each with `suffix` cut off where it has it.
std::set<std::string> names_in_folder(const fs::path& folder, const std::string& suffix = "") {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // With the suffix ".trashinfo", "doc.txt.trashinfo" is cut from 17 characters to 7 and becomes
    // "doc.txt", which can be compared with the item's own name. A name without the suffix is kept
    // as it is.
    if (!suffix.empty() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    out.insert(name);
  }
  return out;
}

TEST(SeamSweep, AFailedStepOfAStoreUpdateLeavesTheOldFileOrTheNewOneWholeAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "list.json";
  // Both texts are compared byte for byte, so they have to match the store's own layout, with an
  // indent of two spaces and no newline at the end.
  const std::string old_text = "[\n  \"old\"\n]";
  const std::string new_text = "[\n  \"old\",\n  \"new\"\n]";
  // Each pass prepares the file anew, runs the update with one seam call failing and then checks.
  // Preparing matters because an earlier pass may have left the new text in place.
  const unsigned calls = testsupport::sweep_seam({
      .prepare = [&] { write_file(path, old_text); },
      .run =
          [&](FaultFs& files) {
            const commands::JsonFileStore store(files, path, "the list");
            // The update reads the list, lets the lambda change it and writes it back, so one call
            // covers faults on the reading and on the writing side.
            auto updated = store.update<Strings>([](Strings& list) { list.push_back("new"); });
            return updated ? std::string("ok") : updated.error();
          },
      .check =
          [&](const SweepRun& run) {
            const std::string text = read_file(path);
            // A text that is cut short or mixed equals neither of the two, so any partial write
            // fails here.
            EXPECT_TRUE(text == old_text || text == new_text) << text;
            // This holds in one direction only: a success must have stored the new list, while a
            // failed update may still leave the new text, if the step that failed came after the
            // replacement.
            if (run.outcome == "ok") {
              EXPECT_EQ(text, new_text);
            }
            if (run.went_through()) {
              EXPECT_EQ(run.outcome, "ok");
            }
            EXPECT_EQ(hidden_names(dir.path()), Strings{});
            // A read error says nothing about the contents, so the good file must not be set aside
            // under such a name. The test is by prefix, so any ending after "list.json.bad"
            // counts.
            for (const auto& name : names_in_folder(dir.path())) {
              EXPECT_FALSE(name.starts_with("list.json.bad")) << "a failed read taken for a damaged file";
            }
          },
  });
  // A lower bound keeps the sweep honest: an update that went past the seam would meet no faults,
  // and the checks above would pass without testing anything.
  EXPECT_GE(calls, 4u) << "read, temporary file, write, flush, rename";
}

// Shared ground for the trash sweeps: it resets the folders between passes and holds the checks on
// items, info files and journal records that several operations have in common.
class TrashSweep : public trashtest::TrashFixture {
 protected:
  // Empties the trash, the journal and the work folder, then writes each of `names` there.
  void fresh(const Strings& names) {
    // All three places are cleared, because an item or record left by the pass before would be
    // counted as a second copy or would hide a lost one.
    fs::remove_all(trash());
    fs::remove_all(journal().parent_path());
    fs::remove_all(home_.path() / "work");
    // Each file's text contains its name, which lets a check recognise it in the trash even if it
    // has another name there.
    for (const auto& name : names) write_file(at(name), "content of " + name);
  }

  // Where each item is now: at its place, in the trash, or both (never) or nowhere (never).
  void expect_each_once(const Strings& names) {
    for (const auto& name : names) {
      // The sum must be one: a finished move gives 0 + 1, an untouched file 1 + 0. A copy whose
      // original stayed gives 1 + 1 = 2, and a lost file gives 0.
      unsigned copies = fs::exists(at(name)) ? 1 : 0;
      for (const auto& entry : names_in_folder(trash_files())) {
        if (read_file(trash_files() / entry) == "content of " + name) ++copies;
      }
      EXPECT_EQ(copies, 1u) << name << ": lost or trashed twice";
    }
  }

  // Every item of the trash has its info file, and unless `stale_info` every info file its item
  // (a restore or an emptying that cannot remove an info file leaves it: the trash shows
  // nothing for it); no temporaries.
  void expect_trash_consistent(bool stale_info = false) {
    // The info names lose their suffix, so doc.txt.trashinfo and the item doc.txt both appear as
    // doc.txt and the two sets can be compared directly.
    const auto infos = names_in_folder(trash_info(), ".trashinfo"), items = names_in_folder(trash_files());
    if (stale_info) {
      // Every item must have its info file, but not the reverse. std::includes needs sorted
      // ranges, which std::set provides.
      EXPECT_TRUE(std::includes(infos.begin(), infos.end(), items.begin(), items.end()));
    } else {
      EXPECT_EQ(infos, items);
    }
    // A folder that does not exist counts as having no hidden names, so these four checks also
    // hold when a run failed before the trash or the journal was made.
    EXPECT_EQ(hidden_names(trash_info()), Strings{});
    EXPECT_EQ(hidden_names(trash_files()), Strings{});
    EXPECT_EQ(hidden_names(journal().parent_path()), Strings{});
    EXPECT_EQ(hidden_names(home_.path() / "work"), Strings{});
  }

  // The original paths the journal records.
  std::set<std::string> recorded() {
    std::set<std::string> out;
    // The journal is read through the host's file system and not through the failing seam, so a
    // planned fault cannot spoil the check itself.
    for (const auto& record : native::read_journal(platform::host_file_system())) out.insert(record.original_path);
    return out;
  }

  // The items in the trash have their records, or, where a record could not be written after
  // the move, the listing still gives their origin from their info files: no origin lost.
  void expect_trashed_recorded(const Strings& names) {
    const auto records = recorded();
    std::set<std::string> listed_origins;
    // The listing is the second source for an origin: it covers an item that was moved although
    // its journal record could not be written.
    for (const auto& item : listed()) listed_origins.insert(item.original_path);
    for (const auto& name : names) {
      // A file still at its place needs no record. expect_each_once has to run as well, since this
      // check alone does not tell a trashed file from a lost one.
      if (!fs::exists(at(name))) {
        EXPECT_TRUE(records.contains(at(name)) || listed_origins.contains(at(name))) << name << ": its origin is lost";
      }
    }
  }
};

TEST_F(TrashSweep, AFailedStepOfAMoveToTheTrashLosesNothingAndTrashesNothingTwice) {
  const Strings names{"doc.txt"};
  testsupport::sweep_seam({
      .prepare = [&] { fresh(names); },
      .run =
          [&](FaultFs& files) {
            files.mountinfo = "";
            return outcome(commands::move_to_trash(at("doc.txt"), files));
          },
      .check =
          [&](const SweepRun& run) {
            expect_each_once(names);
            expect_trash_consistent();
            // The origin is demanded only after a success. After a failed run the checks above
            // still require one copy of the file and a matching pair of item and info file.
            if (run.outcome == "ok") expect_trashed_recorded(names);
            if (run.went_through()) {
              // Together with the single copy counted above, absence from its place means that the
              // file is in the trash.
              EXPECT_FALSE(fs::exists(at("doc.txt")));
            }
          },
  });
}

TEST_F(TrashSweep, AFailedStepOfABatchMoveLosesNothingAndTrashesNothingTwice) {
  const Strings names{"a.txt", "b.txt"};
  testsupport::sweep_seam({
      .prepare = [&] { fresh(names); },
      .run =
          [&](FaultFs& files) {
            files.mountinfo = "";
            const auto result = commands::move_to_trash_batch({at("a.txt"), at("b.txt")}, files);
            // A batch reports failures per path and not as one error, so an empty list is the
            // success and the first failure stands for the rest.
            return result.failed.empty() ? std::string("ok") : "failed: " + result.failed.front();
          },
      .check =
          [&](const SweepRun& run) {
            expect_each_once(names);
            expect_trash_consistent();
            // With an empty failure list both files are checked, and each one gone from its place
            // must have a known origin.
            if (run.outcome == "ok") expect_trashed_recorded(names);
            if (run.went_through()) {
              // Both items must arrive under separate names; the check on single copies has
              // already matched their contents.
              EXPECT_EQ(names_in_folder(trash_files()).size(), 2u);
            }
          },
  });
}

TEST_F(TrashSweep, AFailedStepOfARestoreLosesNothingAndKeepsTheRecordOfWhatStaysTrashed) {
  const Strings names{"doc.txt"};
  std::string trash_path;
  testsupport::sweep_seam({
      .prepare =
          [&] {
            fresh(names);
            // The item is trashed through the fixture's own file system, so these steps are
            // neither failed nor counted by the sweep, which covers the restore alone. A failed
            // ASSERT leaves only this lambda.
            ASSERT_EQ(outcome(commands::move_to_trash(at("doc.txt"), home_trash_only_)), "ok");
            // The trash was emptied just before, so no other item holds the name and the entry is
            // called doc.txt as well.
            trash_path = (trash_files() / "doc.txt").string();
          },
      .run =
          [&](FaultFs& files) {
            files.mountinfo = "";
            return outcome(native::restore_from_trash(trash_path, at("doc.txt"), files));
          },
      .check =
          [&](const SweepRun& run) {
            expect_each_once(names);
            // Once the file is back at its place, a failure to remove its info file leaves that
            // file behind, which is allowed here. An item without an info file is still an error.
            expect_trash_consistent(/*stale_info=*/true);
            // This runs after failed passes too: an item that could not be restored must keep its
            // origin, or a later restore would not know where it belongs.
            expect_trashed_recorded(names);
            if (run.went_through()) {
              // Reading the text shows that the file itself came back, and not an empty one with
              // its name.
              EXPECT_EQ(read_file(at("doc.txt")), "content of doc.txt");
            }
          },
  });
}

TEST_F(TrashSweep, AFailedStepOfEmptyingKeepsTheRecordOfEveryItemLeft) {
  const Strings names{"a.txt", "b.txt"};
  testsupport::sweep_seam({
      .prepare =
          [&] {
            fresh(names);
            for (const auto& name : names)
              ASSERT_EQ(outcome(commands::move_to_trash(at(name), home_trash_only_)), "ok");
          },
      .run =
          [&](FaultFs& files) {
            files.mountinfo = "";
            return outcome(native::empty_trash(files));
          },
      .check =
          [&](const SweepRun& run) {
            // There is no count of copies here, since emptying is meant to destroy items and a
            // pass that fails midway may have deleted one and kept the other.
            expect_trash_consistent(/*stale_info=*/true);
            const auto records = recorded();
            for (const auto& entry : names_in_folder(trash_files())) {
              // The two names differ and the trash started empty, so an entry's name is also its
              // original name and at(entry) is the path the journal holds. An origin known only
              // from the listing is not enough here: the journal record must remain as long as the
              // item does.
              EXPECT_TRUE(records.contains(at(entry))) << entry << " stays in the trash without its record";
            }
            if (run.went_through()) {
              // Items and records must both be gone; a record that outlived its item would name
              // something that can no longer be restored.
              EXPECT_EQ(names_in_folder(trash_files()), std::set<std::string>{});
              EXPECT_EQ(records, std::set<std::string>{});
            }
          },
  });
}

// The names of the archive's entries; nothing when it is no whole archive.
std::optional<std::set<std::string>> entry_names(const fs::path& archive) {
  int error = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's headers with each other while opening, so a
  // damaged file gives a null handle and no names. The text "the old archive" used below is no
  // archive and gives nothing either.
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) return std::nullopt;
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.insert(zip_get_name(zip, i, 0));
  // Discarding closes the handle and frees it without writing, which suits an archive opened for
  // reading only.
  zip_discard(zip);
  return names;
}

TEST(SeamSweep, AFailedStepOfCompressLeavesTheOldArchiveOrTheNewOneWholeAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path work = dir.path() / "work", out = dir.path() / "out", dest = out / "archive.zip";
  write_file(work / "a.txt", "alpha");
  write_file(work / "sub" / "b.txt", "beta");
  // The file inside the selected folder is expected as b.txt and not as sub/b.txt: the folder's
  // own name does not appear in the archive.
  const std::set<std::string> entries{"a.txt", "b.txt"};
  testsupport::sweep_seam({
      .prepare = [&] { write_file(dest, "the old archive"); },
      .run =
          [&](FaultFs& files) {
            return outcome(
                commands::compress({(work / "sub").string(), (work / "a.txt").string()}, dest.string(), files));
          },
      .check =
          [&](const SweepRun& run) {
            const bool old_one = read_file(dest) == "the old archive";
            // The destination holds either the earlier text or an archive that opens cleanly with
            // both names. A half-written archive fits neither, and the size in the message helps
            // to tell how far it got.
            EXPECT_TRUE(old_one || entry_names(dest) == entries) << read_file(dest).size() << " bytes";
            if (run.outcome == "ok" || run.went_through()) {
              EXPECT_EQ(entry_names(dest), entries);
            }
            // The destination has a folder apart from the sources, so a temporary left beside the
            // archive shows up here and one left among the sources shows up in the next check.
            EXPECT_EQ(hidden_names(out), Strings{});
            EXPECT_EQ(names_in_folder(work), (std::set<std::string>{"a.txt", "sub"}));
          },
  });
}

TEST(SeamSweep, AFailedStepOfAnExtractionLeavesEachFileWholeOrAbsentAndNoPendingFile) {
  testsupport::TempDir dir;
  const fs::path archive = dir.path() / "in.zip", dest = dir.path() / "out";
  const std::map<std::string, std::string> contents{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}};
  testsupport::write_zip(archive, {{.name = "a.txt", .content = "alpha"}, {.name = "sub/b.txt", .content = "beta"}});
  testsupport::sweep_seam({
      .prepare = [&] { fs::remove_all(dest); },
      .run = [&](FaultFs& files) { return outcome(commands::decompress(archive.string(), dest.string(), files)); },
      .check =
          [&](const SweepRun& run) {
            // A run that failed before making the destination leaves nothing to check, and the
            // hidden names need no look either.
            if (!fs::exists(dest)) return;
            for (const auto& [name, text] : contents) {
              // A file that is present must be whole in any pass. In the clean pass it is compared
              // even when absent, so a missing file fails there instead of being skipped.
              if (fs::exists(dest / name) || run.went_through()) EXPECT_EQ(read_file(dest / name), text) << name;
            }
            EXPECT_EQ(hidden_names(dest), Strings{});
            // hidden_names looks at one level only, so a temporary beside b.txt would be missed
            // without this second look.
            if (fs::exists(dest / "sub")) EXPECT_EQ(hidden_names(dest / "sub"), Strings{});
          },
  });
}

TEST(SeamSweep, AFailedStepOfAScanLeavesOutWhatItCouldNotReadAndRepeatsNothing) {
  testsupport::TempDir dir;
  const fs::path root = dir.path();
  for (const char* name : {"a.txt", "one/b.txt", "one/two/c.txt", "three/d.txt"}) write_file(root / name, "x");
  // The files lie at the top, one folder down and two folders down, so a fault can hit the reading
  // of a folder at each depth.
  const std::set<std::string> all{(root / "a.txt").string(), (root / "one/b.txt").string(),
                                  (root / "one/two/c.txt").string(), (root / "three/d.txt").string()};
  // The paths are kept outside the run because the sink fills them while the scan is going on, and
  // the check reads them afterwards. A vector keeps repeats that a set would hide.
  std::vector<std::string> found;
  testsupport::sweep_seam({
      .prepare = [&] { found.clear(); },
      .run =
          [&](FaultFs& files) {
            const testsupport::RecordingSink sink([&](const std::string& event, const common::Json& payload) {
              // The files arrive in partial events, possibly several of them, so the entries of
              // each are added up. Other events carry nothing this test needs.
              if (event != "kind-files-partial") return;
              for (const auto& entry : payload["entries"]) found.push_back(entry["path"].get<std::string>());
            });
            const auto summary = commands::list_files_by_kind(std::nullopt, root.string(), std::nullopt, {"text"},
                                                              std::nullopt, sink, files);
            return summary.cancelled ? std::string("cancelled") : std::string("ok");
          },
      .check =
          [&](const SweepRun& run) {
            const std::set<std::string> distinct(found.begin(), found.end());
            // A path sent twice makes the vector longer than the set, for example 5 entries
            // against 4 distinct ones.
            EXPECT_EQ(distinct.size(), found.size()) << "a file sent twice";
            // Gaps are allowed: if the folder one cannot be read, b.txt and c.txt may be missing.
            // A path outside the four is not.
            EXPECT_TRUE(std::includes(all.begin(), all.end(), distinct.begin(), distinct.end()));
            if (run.went_through()) {
              EXPECT_EQ(distinct, all);
            }
          },
  });
}

// A file's contents as a failure shows them: a long one by its size and a digest.
std::string swept_contents(const std::string& text) {
  // Texts up to 64 characters are kept as they are. The digest is comparable only within one run
  // of the program, which is enough because the expected value is made by this same function.
  if (text.size() <= 64) return text;
  return std::to_string(text.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(text));
}

// What lies below `root`: each file's path relative to it with its `contents`, each folder's with
// a "/" after it and no contents, each link's with its target after "-> ".
std::map<std::string, std::string> tree_below(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().lexically_relative(root).string();
    // The link test has to come first: is_directory follows a link, so a link to a folder would
    // otherwise be recorded as a real folder. The iterator itself does not go into linked folders.
    if (it->is_symlink()) {
      out[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      // Folders get an entry of their own, so an empty folder that was left behind makes two trees
      // differ.
      out[name + "/"] = "";
    } else {
      out[name] = swept_contents(read_file(it->path()));
    }
  }
  return out;
}

// The hidden names at any depth below `root`: the temporaries a write leaves when it does not
// clean up.
Strings hidden_below(const fs::path& root) {
  Strings out;
  for (const auto& [name, contents] : tree_below(root)) {
    // The slash after a folder is cut before its last part is taken, because the filename of
    // "sub/.tmp/" is empty while that of "sub/.tmp" is ".tmp".
    const std::string last = fs::path(name.ends_with("/") ? name.substr(0, name.size() - 1) : name).filename();
    if (last.starts_with(".")) out.push_back(name);
  }
  return out;
}

TEST(SeamSweep, AFailedStepOfDecompressLeavesEachFileOldOrNewWholeAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path archive = dir.path() / "in.zip", dest = dir.path() / "out";
  const std::string big(300000, 'b');
  testsupport::write_zip(archive, {{"a.txt", "new alpha"}, {"sub/b.txt", big}, {"c.txt", "gamma"}});
  const std::map<std::string, std::string> whole{
      {"a.txt", "new alpha"}, {"sub/", ""}, {"sub/b.txt", swept_contents(big)}, {"c.txt", "gamma"}};
  // The first two files are replaced by the extraction and c.txt is new, so both overwriting and
  // creating are swept. The "sub/" entry is there for comparing trees; preparing skips it, as
  // writing sub/b.txt makes the folder.
  const std::map<std::string, std::string> old{{"a.txt", "old alpha"}, {"sub/", ""}, {"sub/b.txt", "old beta"}};
  testsupport::sweep_seam({
      .prepare =
          [&] {
            fs::remove_all(dest);
            for (const auto& [name, text] : old) {
              if (!name.ends_with("/")) write_file(dest / name, text);
            }
          },
      .run = [&](FaultFs& files) { return outcome(commands::decompress(archive.string(), dest.string(), files)); },
      .check =
          [&](const SweepRun& run) {
            const auto now = tree_below(dest);
            for (const auto& [name, text] : now) {
              // Each file is judged alone, so a failed run may leave a mix: a.txt new and
              // sub/b.txt old is accepted. c.txt has no old state and can only be whole or absent.
              const bool was_old = old.contains(name) && old.at(name) == text;
              const bool is_new = whole.contains(name) && whole.at(name) == text;
              EXPECT_TRUE(was_old || is_new) << name << ": " << text.size() << " bytes, neither old nor new";
            }
            // An old file must be there in each pass, which rules out removing it first and then
            // failing to put the new one in place.
            for (const auto& [name, text] : old) EXPECT_TRUE(now.contains(name)) << name << " lost";
            // Comparing the full trees also catches files and folders that the archive does not
            // contain.
            if (run.outcome == "ok" || run.went_through()) {
              EXPECT_EQ(now, whole);
            }
            if (run.went_through()) {
              EXPECT_EQ(run.outcome, "ok");
            }
            EXPECT_EQ(hidden_below(dest), Strings{});
          },
  });
}

// `archive` rewritten so that every central record names the first entry's local header: each
// entry then expands the same stored bytes.
void point_every_entry_at_the_first(const fs::path& archive) {
  std::string bytes = read_file(archive);
  // "PK", 1, 2 is the signature that begins each record of a ZIP's central directory. The search
  // goes on 4 bytes later, behind the signature just found, and stops when no further one exists.
  for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    // In the ZIP format the 4 bytes at offset 42 of a central record give the position of the
    // entry's local header. Zero is the start of the file, where the first entry of this archive
    // lies.
    std::memset(bytes.data() + at + 42, 0, 4);
  }
  write_file(archive, bytes);
}

// The checks made before libzip reads an archive read it themselves: a read that fails there
// fails the extraction instead of passing the archive unchecked.
TEST(SeamSweep, AFailedReadNeverLetsAnArchiveWithOverlappingEntriesThrough) {
  testsupport::TempDir dir;
  const fs::path archive = dir.path() / "same.zip", dest = dir.path() / "out";
  std::vector<testsupport::ZipEntry> entries;
  // The ten entries have equal sizes and contents, so once they all point at the first one, each
  // still describes its data correctly and the overlap is what is left to refuse.
  for (int i = 0; i < 10; ++i)
    entries.push_back({"copy" + std::to_string(i) + ".bin", std::string(4096, 'z'), false, true});
  testsupport::write_zip(archive, entries);
  point_every_entry_at_the_first(archive);
  testsupport::sweep_seam({
      .prepare = [&] { fs::remove_all(dest); },
      .run = [&](FaultFs& files) { return outcome(commands::decompress(archive.string(), dest.string(), files)); },
      .check =
          [&](const SweepRun& run) {
            // No pass may succeed: with a fault the failed read has to stop the extraction, and
            // without one the overlap has to. Treating a failed check as a passed one would show
            // up here as "ok".
            EXPECT_NE(run.outcome, "ok");
            // The refusal has to come before the first file is written. A destination that was
            // never made also gives an empty tree.
            EXPECT_EQ(tree_below(dest), (std::map<std::string, std::string>{})) << "nothing is extracted";
            if (run.went_through()) {
              // The exact message is asked of the clean pass only, since in the others the
              // injected fault may be reported instead.
              EXPECT_EQ(run.outcome, "IO error: the archive has entries whose data overlap");
            }
          },
  });
}

TEST(SeamSweep, AFailedStepOfACopyLeavesTheSourceAndNothingOrAWholeCopy) {
  testsupport::TempDir dir;
  const fs::path src = dir.path() / "src", dest = dir.path() / "dest";
  write_file(src / "Photos/a.jpg", std::string(200000, 'a'));
  write_file(src / "Photos/trip/b.jpg", "beta");
  write_file(src / "notes.txt", "notes");
  // One snapshot is enough for both cases and all passes: a copy must leave its source alone, so
  // the source is not prepared again.
  const auto source_before = tree_below(src);
  // A single file and a folder with a subfolder are swept separately, since a folder takes more
  // steps and leaves more to take back when a later one fails.
  const struct {
    const char* what;
    std::string item;  // below `src`
    std::map<std::string, std::string> copied;
  } cases[] = {
      {"a file", "notes.txt", {{"notes.txt", "notes"}}},
      {"a folder",
       "Photos",
       {{"Photos/", ""},
        {"Photos/a.jpg", swept_contents(std::string(200000, 'a'))},
        {"Photos/trip/", ""},
        {"Photos/trip/b.jpg", "beta"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::sweep_seam({
        .prepare =
            [&] {
              fs::remove_all(dest);
              // The destination is made again after its removal, so each copy starts with an empty
              // folder and finds no name taken.
              fs::create_directories(dest);
            },
        .run =
            [&](FaultFs& files) { return outcome(commands::copy_item((src / c.item).string(), dest.string(), files)); },
        .check =
            [&](const SweepRun& run) {
              EXPECT_EQ(tree_below(src), source_before);
              const auto now = tree_below(dest);
              // A copy allows no middle state, unlike the extraction above: the tree is either
              // complete together with "ok", or empty together with an error. A folder left with
              // only some of its files fails here.
              if (run.outcome == "ok" || run.went_through()) {
                EXPECT_EQ(now, c.copied);
                EXPECT_EQ(run.outcome, "ok");
              } else {
                EXPECT_EQ(now, (std::map<std::string, std::string>{})) << "a failed copy takes back what it made";
              }
              EXPECT_EQ(hidden_below(dest), Strings{});
            },
    });
  }
}

TEST(SeamSweep, AFailedStepOfAMoveLeavesTheItemWholeInExactlyOnePlace) {
  testsupport::TempDir dir;
  const fs::path src = dir.path() / "src", dest = dir.path() / "dest";
  const std::map<std::string, std::string> folder{
      {"Photos/", ""}, {"Photos/a.jpg", "alpha"}, {"Photos/trip/", ""}, {"Photos/trip/b.jpg", "beta"}};
  testsupport::sweep_seam({
      .prepare =
          [&] {
            // The source is rebuilt too, as a pass that succeeded has moved it away.
            fs::remove_all(src);
            fs::remove_all(dest);
            fs::create_directories(dest);
            write_file(src / "Photos/a.jpg", "alpha");
            write_file(src / "Photos/trip/b.jpg", "beta");
          },
      .run =
          [&](FaultFs& files) { return outcome(commands::move_item((src / "Photos").string(), dest.string(), files)); },
      .check =
          [&](const SweepRun& run) {
            const auto there = tree_below(dest), here = tree_below(src);
            // src held nothing but Photos, so after a full move it must be empty. A file or an
            // empty folder left behind makes here.empty() false, and then neither state below is
            // met.
            const bool moved = there == folder && here.empty();
            EXPECT_TRUE(moved || (here == folder && there.empty())) << "in exactly one place, whole";
            // The answer has to agree with the disk in both directions: a move that took place may
            // not be reported as an error, and an error means that the item is still at its
            // source.
            EXPECT_EQ(moved, run.outcome == "ok");
            if (run.went_through()) {
              EXPECT_TRUE(moved);
            }
          },
  });
}

TEST(SeamSweep, AFailedStepOfAnEncryptedExportLeavesNoArchiveOrAWholeOne) {
  testsupport::TempDir dir;
  const fs::path work = dir.path();
  const std::string big(300000, 'd');
  write_file(work / "Docs/a.txt", "alpha");
  write_file(work / "Docs/sub/b.txt", big);
  const std::string key = "Secret-pass9";
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  // The archives in the work folder, and all else there but the selection.
  auto archives = [&] {
    Strings out;
    for (const auto& name : names_in_folder(work)) {
      if (name != "Docs" && name != "read") out.push_back(name);
    }
    return out;
  };
  testsupport::sweep_seam({
      .prepare =
          [&] {
            for (const auto& name : archives()) fs::remove_all(work / name);
          },
      .run =
          [&](FaultFs& files) {
            auto sink = std::make_shared<testsupport::RecordingSink>();
            // The export wants a shared pointer, but the file system belongs to the sweep. The
            // deleter that does nothing keeps the last release from destroying an object it does
            // not own.
            const std::shared_ptr<platform::FileSystem> seam(&files, [](platform::FileSystem*) {});
            const auto started = commands::export_encrypted_zip(sink, runtime, seam, {(work / "Docs").string()}, key);
            // A refusal to start is returned at once; there is then no job whose last event could
            // be read.
            if (!started) return outcome(started);
            // The export goes on in the runtime after the call returns. Waiting here makes its
            // last event available and ends its use of the seam before this pass is over.
            runtime->wait_idle();
            const auto events = sink->events();
            // The result is read from the last event, which must carry "ok". If a fault swallowed
            // that event, this text makes the pass count as failed.
            if (events.empty() || !events.back().second.contains("ok")) return std::string("no final event");
            const auto& last = events.back().second;
            return last["ok"].get<bool>() ? std::string("ok") : last["error"].get<std::string>();
          },
      .check =
          [&](const SweepRun& run) {
            const Strings left = archives();
            // A failure must leave no archive, finished or not, and the rest of the check applies
            // only to a success.
            if (run.outcome != "ok") {
              EXPECT_EQ(left, Strings{}) << "a failed export leaves nothing";
              return;
            }
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(left[0].starts_with("archive-") && left[0].ends_with(".zip")) << left[0];
            fs::remove_all(work / "read");
            // The archive is opened from a copy in a folder that archives() leaves out and that is
            // removed at the end, so reading it back does not disturb the next pass.
            const fs::path copy = work / "read" / left[0];
            write_file(copy, read_file(work / left[0]));
            // Decryption uses the host's file system, so no fault reaches it. It shows that the
            // archive opens with the key, and the comparison below that names and contents
            // survived.
            const auto opened = commands::decrypt_zip(copy.string(), key, platform::host_file_system());
            ASSERT_EQ(outcome(opened), "ok");
            EXPECT_EQ(tree_below(opened.value()),
                      (std::map<std::string, std::string>{{"Docs/", ""},
                                                          {"Docs/a.txt", "alpha"},
                                                          {"Docs/sub/", ""},
                                                          {"Docs/sub/b.txt", swept_contents(big)}}));
            fs::remove_all(work / "read");
          },
  });
}

TEST(SeamSweep, AFailedStepOfCarryingOutAPlanLeavesEachFileWholeWhereItsLineSays) {
  testsupport::TempDir dir;
  const fs::path root = dir.path();
  const Strings names{"a.txt", "b.txt"};
  // The plan holds paths and names only, so it is built once and carried out again in each pass
  // after the files have been put back.
  ai_classify::ClassifyPlan plan;
  for (const auto& name : names) {
    ai_classify::ClassifyItem item;
    item.file_path = (root / name).string();
    item.file_name = name;
    item.category = item.tag = "Docs";
    // Preparing removes Docs, so the target folder and its parent are missing at the start and
    // making them is part of what the sweep fails.
    item.target_folder = (root / "Docs/Text").string();
    plan.categories["Docs"].push_back(item);
  }
  Strings lines;
  testsupport::sweep_seam({
      .prepare =
          [&] {
            fs::remove_all(root / "Docs");
            for (const auto& name : names) write_file(root / name, "content of " + name);
          },
      .run =
          [&](FaultFs& files) {
            auto done = ai_classify::ai_execute_classify(plan, files);
            // The lines are replaced in each pass, and emptied on an error, so the check cannot
            // take the lines of an earlier pass for this one's.
            lines = done ? done.value() : Strings{};
            return done ? std::string("ok") : done.error().to_string();
          },
      .check =
          [&](const SweepRun& run) {
            // A fault on one file is reported in that file's line, so the answer as a whole stays
            // a success even when nothing could be moved.
            EXPECT_EQ(run.outcome, "ok") << "never fails as a whole";
            // This must stop the check when it fails, since the loop below takes line i for file
            // i.
            ASSERT_EQ(lines.size(), names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
              const fs::path from = root / names[i], to = root / "Docs/Text" / names[i];
              // A moved file's line is exactly its old path, an arrow and its new path. A failed
              // one begins with "Failed: " and the same old path, and what follows the arrow is
              // left open.
              const bool moved = lines[i] == from.string() + " → " + to.string();
              EXPECT_TRUE(moved || lines[i].starts_with("Failed: " + from.string() + " → ")) << lines[i];
              // The line decides where the file is looked for, so a line that claims a move that
              // did not happen fails, and so does a "Failed" line for a file that was moved.
              const fs::path where = moved ? to : from;
              EXPECT_EQ(read_file(where), "content of " + names[i]) << lines[i];
              // The other place must be empty, which catches a file that was copied but whose
              // original was not removed.
              EXPECT_FALSE(fs::exists(moved ? from : to)) << lines[i];
              if (run.went_through()) {
                EXPECT_TRUE(moved);
              }
            }
          },
  });
}

}  // namespace
