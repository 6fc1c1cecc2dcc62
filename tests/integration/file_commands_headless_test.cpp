// The file commands end to end through the real sorvanta-headless process, and open_in_system.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/files/open_in_system.h"
#include "common/json.h"
#include "support/child.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// Sends the requests, numbered from 1, and answers each id with its answer line.
std::map<int, Json> run_headless(const std::vector<std::pair<std::string, Json>>& requests) {
  std::string input;
  int id = 0;
  // dump() without indentation escapes line breaks inside strings, so each request stays on one
  // line.
  for (const auto& [cmd, args] : requests) input += Json{{"id", ++id}, {"cmd", cmd}, {"args", args}}.dump() + "\n";
  const auto run = testsupport::run_child({SORVANTA_HEADLESS_BIN}, input);
  EXPECT_EQ(run.exit_status, 0);
  std::map<int, Json> answers;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // A line that is not JSON throws here and fails the test.
    const Json answer = Json::parse(line);
    // Lines without an id answer no request and are skipped. Keying by id means the order of the
    // answers does not matter.
    if (answer.contains("id")) answers[answer["id"].get<int>()] = answer;
  }
  return answers;
}

TEST(FileCommandsHeadless, OperationsAnswerThroughTheDispatcher) {
  TempDir dir;
  const auto at = [&](const std::string& name) { return (dir.path() / name).string(); };
  write_file(at("a.txt"), "alpha");
  // Takes the name in dest beforehand, so the later move of a.txt meets a conflict.
  write_file(at("dest/a.txt"), "taken");

  // One request at a time, so the later ones see the earlier ones' work.
  auto created = run_headless({{"create_dir", {{"path", at("x/y")}}}});
  // Compares the whole answer: its "ok" is null, and looking up "ok" in a missing answer would
  // give null as well.
  EXPECT_EQ(created[1], (Json{{"id", 1}, {"ok", nullptr}}));
  EXPECT_TRUE(fs::is_directory(at("x/y")));

  // Copying into the source's own directory finds the name taken by the source itself. The number
  // goes after the extension: "a.txt (1)".
  auto copied = run_headless({{"copy_item", {{"src", at("a.txt")}, {"destDir", dir.path().string()}}}});
  EXPECT_EQ(copied[1]["ok"], at("a.txt (1)"));

  auto moved = run_headless({{"move_entries", {{"paths", {at("a.txt")}}, {"destDir", at("dest")}}}});
  // The answer gives the name the file really got, since dest/a.txt was taken; the two reads below
  // show that neither content was lost.
  EXPECT_EQ(moved[1]["ok"], Json::array({at("dest/a.txt (1)")}));
  EXPECT_EQ(read_file(at("dest/a.txt")), "taken");
  EXPECT_EQ(read_file(at("dest/a.txt (1)")), "alpha");

  // These can share one process because none builds on another: the first only reads, and the
  // other four are refused.
  auto answers = run_headless({
      {"calculate_hash", {{"path", at("a.txt (1)")}, {"algorithm", "SHA256"}}},
      {"rename_item", {{"oldPath", at("dest/a.txt")}, {"newName", "a.txt (1)"}}},
      {"move_entries", {{"paths", Json::array()}, {"destDir", at("dest")}}},
      {"delete_item", {{"path", at("none")}}},
      {"move_item", {{"src", at("x")}}},
  });
  // The hashed file is the copy made earlier, still there after a.txt itself was moved away. The
  // algorithm is sent as "SHA256" and comes back in lower case.
  EXPECT_EQ(answers[1]["ok"], (Json{{"path", at("a.txt (1)")},
                                    {"algorithm", "sha256"},
                                    {"hex", "8ed3f6ad685b959ead7022518e1af76cd816f8e8ec7ccdda1ed4018e8f2223f8"}}));
  // The target name exists in dest since the move above, and a rename does not pick a numbered
  // name as copy and move do.
  EXPECT_EQ(answers[2]["err"], "IO error: File exists");
  EXPECT_EQ(answers[3]["err"], "No files selected");
  EXPECT_EQ(answers[4]["err"], "IO error: No such file or directory");
  EXPECT_EQ(answers[5]["err"],
            "invalid args `destDir` for command `move_item`: command move_item missing required key destDir");
}

TEST(FileCommandsHeadless, OpenInSystemReportsTheOpenersFailure) {
  TempDir dir;
  auto answers = run_headless({{"open_in_system", {{"path", (dir.path() / "missing.txt").string()}}}});
  // Stops here when there is no error, as reading a missing "err" as a string below would throw.
  ASSERT_TRUE(answers[1].contains("err")) << answers[1].dump();
  // Only the start is fixed; what follows is the opener's own text.
  EXPECT_TRUE(answers[1]["err"].get<std::string>().starts_with("Failed to open in system: ")) << answers[1].dump();
}

TEST(OpenInSystem, PassesThePathAsReceivedToTheOpener) {
  std::vector<fs::path> asked;
  testsupport::FaultFs ok;
  ok.desktop = [&](const fs::path& p) -> std::optional<std::string> {
    asked.push_back(p);
    return std::nullopt;
  };
  testsupport::FaultFs failing;
  failing.desktop = [](const fs::path&) -> std::optional<std::string> { return "no application"; };

  // A leading dash, blanks and a relative part would show if the path were split, made absolute or
  // altered on the way.
  EXPECT_TRUE(commands::open_in_system("-rf ./x y.txt", ok));
  // Comparing the whole list also proves that the opener was asked exactly once.
  EXPECT_EQ(asked, std::vector<fs::path>{"-rf ./x y.txt"});
  auto failed = commands::open_in_system("/x", failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "Failed to open in system: no application");
}

}  // namespace
