// Each operation that writes our files or the user's, run with the 1st, 2nd, ... call of the
// seam failing until it goes through; after every run its invariant holds.
#include <zip.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/scan/list_files_by_kind.h"
#include "commands/trash/empty_trash.h"
#include "commands/trash/list_trash.h"
#include "commands/trash/move_to_trash.h"
#include "commands/trash/move_to_trash_batch.h"
#include "commands/trash/restore_from_trash.h"
#include "commands/trash/trash_journal.h"
#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "platform/file_ops.h"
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
    if (!suffix.empty() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    out.insert(name);
  }
  return out;
}

TEST(SeamSweep, AFailedStepOfAStoreUpdateLeavesTheOldFileOrTheNewOneWholeAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "list.json";
  const std::string old_text = "[\n  \"old\"\n]";
  const std::string new_text = "[\n  \"old\",\n  \"new\"\n]";
  const unsigned calls = testsupport::sweep_seam({
      .prepare = [&] { write_file(path, old_text); },
      .run =
          [&](FaultFs& files) {
            const commands::JsonFileStore store(files, path, "the list");
            auto updated = store.update<Strings>([](Strings& list) { list.push_back("new"); });
            return updated ? std::string("ok") : updated.error();
          },
      .check =
          [&](const SweepRun& run) {
            const std::string text = read_file(path);
            EXPECT_TRUE(text == old_text || text == new_text) << text;
            if (run.outcome == "ok") {
              EXPECT_EQ(text, new_text);
            }
            if (run.went_through()) {
              EXPECT_EQ(run.outcome, "ok");
            }
            EXPECT_EQ(hidden_names(dir.path()), Strings{});
            for (const auto& name : names_in_folder(dir.path())) {
              EXPECT_FALSE(name.starts_with("list.json.bad")) << "a failed read taken for a damaged file";
            }
          },
  });
  EXPECT_GE(calls, 4u) << "read, temporary file, write, flush, rename";
}

class TrashSweep : public trashtest::TrashFixture {
 protected:
  // Empties the trash, the journal and the work folder, then writes each of `names` there.
  void fresh(const Strings& names) {
    fs::remove_all(trash());
    fs::remove_all(journal().parent_path());
    fs::remove_all(home_.path() / "work");
    for (const auto& name : names) write_file(at(name), "content of " + name);
  }

  // Where each item is now: at its place, in the trash, or both (never) or nowhere (never).
  void expect_each_once(const Strings& names) {
    for (const auto& name : names) {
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
    const auto infos = names_in_folder(trash_info(), ".trashinfo"), items = names_in_folder(trash_files());
    if (stale_info) {
      EXPECT_TRUE(std::includes(infos.begin(), infos.end(), items.begin(), items.end()));
    } else {
      EXPECT_EQ(infos, items);
    }
    EXPECT_EQ(hidden_names(trash_info()), Strings{});
    EXPECT_EQ(hidden_names(trash_files()), Strings{});
    EXPECT_EQ(hidden_names(journal().parent_path()), Strings{});
    EXPECT_EQ(hidden_names(home_.path() / "work"), Strings{});
  }

  // The original paths the journal records.
  std::set<std::string> recorded() {
    std::set<std::string> out;
    for (const auto& record : native::read_journal(platform::host_file_system())) out.insert(record.original_path);
    return out;
  }

  // The items in the trash have their records, or, where a record could not be written after
  // the move, the listing still gives their origin from their info files: no origin lost.
  void expect_trashed_recorded(const Strings& names) {
    const auto records = recorded();
    std::set<std::string> listed_origins;
    for (const auto& item : listed()) listed_origins.insert(item.original_path);
    for (const auto& name : names) {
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
            if (run.outcome == "ok") expect_trashed_recorded(names);
            if (run.went_through()) {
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
            return result.failed.empty() ? std::string("ok") : "failed: " + result.failed.front();
          },
      .check =
          [&](const SweepRun& run) {
            expect_each_once(names);
            expect_trash_consistent();
            if (run.outcome == "ok") expect_trashed_recorded(names);
            if (run.went_through()) {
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
            ASSERT_EQ(outcome(commands::move_to_trash(at("doc.txt"), home_trash_only_)), "ok");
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
            expect_trash_consistent(/*stale_info=*/true);
            expect_trashed_recorded(names);
            if (run.went_through()) {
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
            expect_trash_consistent(/*stale_info=*/true);
            const auto records = recorded();
            for (const auto& entry : names_in_folder(trash_files())) {
              EXPECT_TRUE(records.contains(at(entry))) << entry << " stays in the trash without its record";
            }
            if (run.went_through()) {
              EXPECT_EQ(names_in_folder(trash_files()), std::set<std::string>{});
              EXPECT_EQ(records, std::set<std::string>{});
            }
          },
  });
}

// The names of the archive's entries; nothing when it is no whole archive.
std::optional<std::set<std::string>> entry_names(const fs::path& archive) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) return std::nullopt;
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.insert(zip_get_name(zip, i, 0));
  zip_discard(zip);
  return names;
}

TEST(SeamSweep, AFailedStepOfCompressLeavesTheOldArchiveOrTheNewOneWholeAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path work = dir.path() / "work", out = dir.path() / "out", dest = out / "archive.zip";
  write_file(work / "a.txt", "alpha");
  write_file(work / "sub" / "b.txt", "beta");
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
            EXPECT_TRUE(old_one || entry_names(dest) == entries) << read_file(dest).size() << " bytes";
            if (run.outcome == "ok" || run.went_through()) {
              EXPECT_EQ(entry_names(dest), entries);
            }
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
            if (!fs::exists(dest)) return;
            for (const auto& [name, text] : contents) {
              if (fs::exists(dest / name) || run.went_through()) EXPECT_EQ(read_file(dest / name), text) << name;
            }
            EXPECT_EQ(hidden_names(dest), Strings{});
            if (fs::exists(dest / "sub")) EXPECT_EQ(hidden_names(dest / "sub"), Strings{});
          },
  });
}

TEST(SeamSweep, AFailedStepOfAScanLeavesOutWhatItCouldNotReadAndRepeatsNothing) {
  testsupport::TempDir dir;
  const fs::path root = dir.path();
  for (const char* name : {"a.txt", "one/b.txt", "one/two/c.txt", "three/d.txt"}) write_file(root / name, "x");
  const std::set<std::string> all{(root / "a.txt").string(), (root / "one/b.txt").string(),
                                  (root / "one/two/c.txt").string(), (root / "three/d.txt").string()};
  std::vector<std::string> found;
  testsupport::sweep_seam({
      .prepare = [&] { found.clear(); },
      .run =
          [&](FaultFs& files) {
            const testsupport::RecordingSink sink([&](const std::string& event, const common::Json& payload) {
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
            EXPECT_EQ(distinct.size(), found.size()) << "a file sent twice";
            EXPECT_TRUE(std::includes(all.begin(), all.end(), distinct.begin(), distinct.end()));
            if (run.went_through()) {
              EXPECT_EQ(distinct, all);
            }
          },
  });
}

}  // namespace
