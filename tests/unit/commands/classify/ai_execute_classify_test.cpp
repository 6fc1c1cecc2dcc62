// Carrying out a plan by moving: the line texts, no file ever replaced, folders made on the
// way, and a run that goes on past every kind of failed item.
#include <gtest/gtest.h>

#include "commands/classify/ai_execute_classify.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using ai_classify::ClassifyItem;
using ai_classify::ClassifyPlan;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::read_file;
using testsupport::write_file;
using PlanLines = std::vector<std::string>;

// The files are real ones in a temporary folder. Calls go through files_, which lets them pass
// unless a test sets a fault, so most tests can check the result on disk.
class ExecutePlan : public testing::Test {
 protected:
  testsupport::TempDir dir_{"sorvanta-execute"};
  FaultFs files_;

  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }

  // An item for the file `name` (under the test folder) going to the folder `target` there.
  ClassifyItem item(const std::string& name, const std::string& target, bool is_protected = false) const {
    ClassifyItem it;
    it.file_path = at(name);
    it.file_name = fs::path(name).filename().string();
    // Category and tag are only labels here; the move goes by target_folder, which is a full path.
    // The file name is the last part alone, so "in/a.txt" gives "a.txt".
    it.category = it.tag = target;
    it.target_folder = at(target);
    it.is_protected = is_protected;
    return it;
  }

  // A failed item must show up as a line and not as an error of the whole run, so an error fails
  // the test here. The empty list returned then keeps the caller from reading a value that does
  // not exist.
  PlanLines run(const ClassifyPlan& plan) {
    auto lines = ai_classify::ai_execute_classify(plan, files_);
    EXPECT_TRUE(lines) << lines.error().to_string();
    return lines ? lines.value() : PlanLines{};
  }
};

TEST_F(ExecutePlan, MovesIntoNewFoldersAndSkipsProtectedItems) {
  write_file(at("a.txt"), "a");
  write_file(at("b.txt"), "b");
  write_file(at("sys.dll"), "s");
  ClassifyPlan plan;
  // Neither Docs nor Docs/Text exists yet, so both levels have to be made.
  plan.categories["Docs/Text"] = {item("a.txt", "Docs/Text"), item("b.txt", "Docs/Text")};
  plan.categories["Other"] = {item("sys.dll", "Other", true)};
  // Only the categories are carried out. These two lists name files that would otherwise move to
  // Elsewhere, and the last check shows that this folder was never made.
  plan.unclassified = {item("a.txt", "Elsewhere")};
  plan.protected_items = {item("b.txt", "Elsewhere", true)};

  EXPECT_EQ(run(plan), (PlanLines{at("a.txt") + " → " + at("Docs/Text/a.txt"),
                                  at("b.txt") + " → " + at("Docs/Text/b.txt"), "Skipped (protected): sys.dll"}));
  EXPECT_EQ(read_file(at("Docs/Text/a.txt")), "a");
  EXPECT_EQ(read_file(at("Docs/Text/b.txt")), "b");
  EXPECT_EQ(read_file(at("sys.dll")), "s");
  EXPECT_FALSE(fs::exists(at("Elsewhere")));
}

TEST_F(ExecutePlan, ATakenNameLeavesBothFilesAndTheRunGoesOn) {
  write_file(at("a.txt"), "new");
  write_file(at("Work/a.txt"), "old");
  write_file(at("c.txt"), "c");
  ClassifyPlan plan;
  // A taken name, a missing file and a good item, in this order, so the last line proves that two
  // failures in a row do not end the run.
  plan.categories["Work"] = {item("a.txt", "Work"), item("gone.txt", "Work"), item("c.txt", "Work")};

  const PlanLines lines = run(plan);
  ASSERT_EQ(lines.size(), 3u);
  // The existing file wins: nothing is overwritten and no other name is tried, so both contents
  // stay as they were.
  EXPECT_EQ(lines[0], "Failed: " + at("a.txt") + " → File exists");
  EXPECT_EQ(lines[1], "Failed: " + at("gone.txt") + " → No such file or directory");
  EXPECT_EQ(lines[2], at("c.txt") + " → " + at("Work/c.txt"));
  EXPECT_EQ(read_file(at("a.txt")), "new");
  EXPECT_EQ(read_file(at("Work/a.txt")), "old");
}

TEST_F(ExecutePlan, AFileAlreadyInItsFolderGivesNoLine) {
  write_file(at("Work/a.txt"), "a");
  ClassifyPlan plan;
  auto it = item("Work/a.txt", "Work");
  // A different spelling of the folder the file is already in. Paths must be compared in normal
  // form, or the file would meet itself at the target and be reported as "File exists".
  it.target_folder = at("./Work//");
  plan.categories["Work"] = {it};
  EXPECT_EQ(run(plan), PlanLines{});
  EXPECT_EQ(read_file(at("Work/a.txt")), "a");
  EXPECT_EQ(run(ClassifyPlan{}), PlanLines{});
}

TEST_F(ExecutePlan, RefusedTargetsFailTheirItemAndNothingIsMadeOrMoved) {
  write_file(at("in/a.txt"), "a");
  write_file(at("in/b.txt"), "b");
  write_file(at("in/c.txt"), "c");
  fs::create_directories(at("outside"));
  fs::create_directory_symlink(at("outside"), at("in/link"));
  ClassifyPlan plan;
  // This path would end up beside "in", still within the test folder; the .. part alone is enough
  // for refusal.
  auto up = item("in/a.txt", "in/../up");
  // The C++ escape stands for one backslash. On Linux that is an ordinary character in a name, yet
  // the folder is refused.
  auto slash = item("in/b.txt", "in/x\\y");
  auto linked = item("in/c.txt", "in/link");
  // The new folder would lie behind the link, so the check has to come before any folder is made;
  // otherwise "new" would appear in outside. The file is the same as in the item before, which
  // must have left it in place.
  auto below_link = item("in/c.txt", "in/link/new");
  plan.categories["k"] = {up, slash, linked, below_link};

  EXPECT_EQ(run(plan), (PlanLines{"Failed: " + at("in/a.txt") + " → Category folder name .. is not allowed",
                                  "Failed: " + at("in/b.txt") + " → Category folder name x\\y is not allowed",
                                  "Failed: " + at("in/c.txt") + " → Target folder " + at("in/link") +
                                      " leads out of the folder of the file",
                                  "Failed: " + at("in/c.txt") + " → Target folder " + at("in/link/new") +
                                      " leads out of the folder of the file"}));
  EXPECT_FALSE(fs::exists(at("up")));
  EXPECT_FALSE(fs::exists(at("in/x\\y")));
  EXPECT_TRUE(fs::is_empty(at("outside")));
  EXPECT_EQ(read_file(at("in/c.txt")), "c");
}

TEST_F(ExecutePlan, AFolderThatCannotBeMadeFailsOnlyItsItems) {
  write_file(at("a.txt"), "a");
  write_file(at("b.txt"), "b");
  // Only a folder named Locked is refused. The empty error code lets every other folder be made as
  // usual.
  files_.fail_when(Call::MakeDir, [](const fs::path& path, const fs::path&) {
    return path.filename() == "Locked" ? std::make_error_code(std::errc::permission_denied) : std::error_code{};
  });
  ClassifyPlan plan;
  plan.categories["A"] = {item("a.txt", "Locked")};
  plan.categories["B"] = {item("b.txt", "Open")};

  EXPECT_EQ(run(plan),
            (PlanLines{"Failed: " + at("a.txt") + " → Permission denied", at("b.txt") + " → " + at("Open/b.txt")}));
  EXPECT_EQ(read_file(at("a.txt")), "a");
}

TEST_F(ExecutePlan, AcrossFileSystemsNothingIsCopied) {
  write_file(at("a.txt"), "a");
  // EXDEV is what a rename reports between two file systems. The item must fail with that text;
  // falling back to copy and delete is not wanted, which the count of CopyFile calls confirms.
  files_.fail_every(Call::Rename, EXDEV);
  ClassifyPlan plan;
  plan.categories["Work"] = {item("a.txt", "Work")};
  EXPECT_EQ(run(plan), PlanLines{"Failed: " + at("a.txt") + " → Invalid cross-device link"});
  EXPECT_EQ(read_file(at("a.txt")), "a");
  EXPECT_EQ(files_.count(Call::CopyFile), 0u);
}

TEST_F(ExecutePlan, ATargetThatIsAFileFailsAtTheRename) {
  write_file(at("a.txt"), "a");
  write_file(at("Work"), "a file");
  ClassifyPlan plan;
  plan.categories["Work"] = {item("a.txt", "Work")};
  // The text has to be "Not a directory": "File exists" would read as if a file of the same name
  // were already in the folder.
  EXPECT_EQ(run(plan), PlanLines{"Failed: " + at("a.txt") + " → Not a directory"});
}

}  // namespace
