// The tag commands and plan execution through the dispatcher, in process and through the
// real sorvanta-headless: arguments by their keys, answers as the page reads them.
#include <thread>

#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/headless_session.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::answer_tree;
using testsupport::call;
using testsupport::write_file;

// Builds one file's entry of a classification plan. The category serves as the tag too, and the
// file name is cut from the path, so `/w/a.txt` gives `a.txt`.
Json plan_item(const std::string& path, const std::string& category, const std::string& target, bool is_protected) {
  return {{"file_path", path},       {"file_name", fs::path(path).filename().string()},
          {"category", category},    {"tag", category},
          {"target_folder", target}, {"confidence", 1},
          {"reason", "test"},        {"is_protected", is_protected},
          {"protection_reason", ""}};
}

// The order of the members matters: HOME points into the temporary folder before the services are
// made, and is put back only after they are gone. Headless processes started by a test work on
// that same home, so they and the in-process services see the same tags.
class TagsDispatch : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-tags-dispatch"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::TestServices test_;

  std::string at(const std::string& name) const { return (home_.path() / "work" / name).string(); }
  // Runs one command that is expected to succeed and gives its answer as a tree. A command with
  // nothing to report answers JSON null, which the tests compare with nullptr. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  Json ask(const std::string& cmd, Json args = Json::object()) {
    auto answer = call(test_.services, cmd, std::move(args));
    EXPECT_TRUE(answer) << cmd << ": " << answer.error();
    return answer_tree(answer);
  }
};

TEST_F(TagsDispatch, TheSynchronousTagCommands) {
  EXPECT_EQ(ask("ai_get_tag_files"), Json::object());
  EXPECT_EQ(ask("ai_get_tags"), Json::object());
  // The spaces around the name are trimmed: the listing below has the tag as `Work`.
  EXPECT_EQ(ask("ai_add_tag", {{"path", "/w/a.txt"}, {"tag", " Work "}}), nullptr);
  EXPECT_EQ(ask("ai_add_tag", {{"path", "/w/b.txt"}, {"tag", "Home"}}), nullptr);
  EXPECT_EQ(ask("ai_get_tag_files"), Json::parse(R"({"Home":["/w/b.txt"],"Work":["/w/a.txt"]})"));
  const Json colours = ask("ai_get_tags");
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours.begin().value(), "red");

  // Trimming leaves nothing of this name, so it is refused like an empty one.
  const auto blank = call(test_.services, "ai_add_tag", {{"path", "/w/c.txt"}, {"tag", "  "}});
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), "Tag name cannot be empty");
  // Home loses its only file here, and the tag itself goes with it.
  EXPECT_EQ(ask("ai_remove_tag", {{"path", "/w/b.txt"}, {"tag", "Home"}}), nullptr);
  EXPECT_EQ(ask("ai_get_tag_files"), Json::parse(R"({"Work":["/w/a.txt"]})"));
  EXPECT_EQ(ask("ai_clear_all_tags"), nullptr);
  // Clearing leaves a file with an empty object rather than no file.
  EXPECT_EQ(testsupport::read_file(home_.path() / ".sorvanta/tags/tags.json"), "{}");

  const auto missing = call(test_.services, "ai_add_tag", {{"path", "/w/a.txt"}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("invalid args `tag` for command `ai_add_tag`"), std::string::npos) << missing.error();
}

TEST_F(TagsDispatch, APlanIsTaggedListedAndCarriedOut) {
  write_file(at("b.txt"), "b");
  write_file(at("a.txt"), "a");
  write_file(at("sys.ini"), "s");
  const Json plan = {
      {"categories",
       {{"Work",
         {plan_item(at("b.txt"), "Work", at("Work"), false), plan_item(at("a.txt"), "Work", at("Work"), false),
          plan_item(at("sys.ini"), "Work", at("Work"), true)}}}},
      {"unclassified", Json::array()},
      {"protected", Json::array()},
      {"total_files", 3u},
      {"confidence_avg", 1}};

  // The protected sys.ini gets no tag, and the other two are reported in the plan's order, b
  // before a.
  EXPECT_EQ(ask("ai_tag_files", {{"plan", plan}}), Json::parse(R"(["b.txt → [Work]","a.txt → [Work]"])"));
  EXPECT_EQ(ask("ai_get_tag_files"), (Json{{"Work", {at("b.txt"), at("a.txt")}}}));
  // The tag index above keeps the plan's order, while these entries come with a.txt first although
  // it was tagged second.
  const Json entries = ask("ai_tag_file_entries", {{"tag", "Work"}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "a.txt");
  EXPECT_EQ(entries[1]["path"], at("b.txt"));

  // The protected file is reported as skipped instead of moved, in its place in the plan's order.
  EXPECT_EQ(ask("ai_execute_classify", {{"plan", plan}}),
            (Json{at("b.txt") + " → " + at("Work/b.txt"), at("a.txt") + " → " + at("Work/a.txt"),
                  "Skipped (protected): sys.ini"}));
  // Reading the file at its new place shows that the move took place and was not merely reported.
  EXPECT_EQ(testsupport::read_file(at("Work/a.txt")), "a");
  // The tagged paths moved away: the listing drops them and the tag goes.
  EXPECT_EQ(ask("ai_tag_file_entries", {{"tag", "Work"}}), Json::array());
  EXPECT_EQ(ask("ai_get_tag_files"), Json::object());

  // A copy of the plan that lacks a single field: it is refused by that field's name even though
  // its categories are intact.
  Json unreadable = plan;
  unreadable.erase("unclassified");
  const auto refused = call(test_.services, "ai_execute_classify", {{"plan", unreadable}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("missing field `unclassified`"), std::string::npos) << refused.error();
}

TEST_F(TagsDispatch, ThroughTheHeadlessHostTaggedFilesAreListed) {
  write_file(at("x.txt"), "x");
  const Json plan = {{"categories", {{"Notes", {plan_item(at("x.txt"), "Notes", at("Notes"), false)}}}},
                     {"unclassified", Json::array()},
                     {"protected", Json::array()},
                     {"total_files", 1u},
                     {"confidence_avg", 1}};
  // Answers are keyed by request number, and the only request here has number 1.
  auto tagged = testsupport::run_headless({{"ai_tag_files", {{"plan", plan}}}});
  EXPECT_EQ(tagged.at(1).at("ok"), Json::array({"x.txt → [Notes]"})) << tagged.at(1).dump();
  // A second process does the listing, so the tag can only reach it through what the first one
  // stored under HOME.
  auto listed = testsupport::run_headless({{"ai_get_tag_files", Json::object()}});
  EXPECT_EQ(listed.at(1).at("ok"), (Json{{"Notes", {at("x.txt")}}})) << listed.at(1).dump();
}

TEST_F(TagsDispatch, InstancesSharingAHomeLoseNoTag) {
  constexpr int kInstances = 16, kTagsEach = 40;
  // Sixteen instances take turns at one lock as fast as they can: the lock passes from one to
  // the next in the kernel's queue and every tag must land. How long one waits for its turn
  // depends on the machine's speed, not on the stores, so the wait is long here (a holder that
  // keeps the lock is turned away in the lock's own tests).
  const testsupport::ScopedEnv long_wait("SORVANTA_HEADLESS_LOCK_WAIT_MS", "100000");
  // Each tag and path is used once, such as `t3-7` with `/w/t3-7.txt`, 16 × 40 = 640 in all. An
  // instance that overwrites another's change therefore shows up as a missing key.
  Json expected = Json::object();
  std::vector<std::vector<std::pair<std::string, Json>>> requests(kInstances);
  for (int i = 0; i < kInstances; ++i) {
    for (int j = 0; j < kTagsEach; ++j) {
      const std::string tag = "t" + std::to_string(i) + "-" + std::to_string(j), path = "/w/" + tag + ".txt";
      requests[i].push_back({"ai_add_tag", {{"path", path}, {"tag", tag}}});
      expected[tag] = Json::array({path});
    }
  }
  // One slot per instance, sized before the threads start: each thread writes only its own slot,
  // so no lock is needed.
  std::vector<std::string> faults(kInstances);
  std::vector<std::thread> instances;
  for (int i = 0; i < kInstances; ++i) {
    // The loop counter is captured by value because it moves on while the thread runs; the rest is
    // captured by reference and outlives the threads, which are joined below.
    instances.emplace_back([&, i] {
      try {
        for (const auto& [id, answer] : testsupport::run_headless(requests[i])) {
          // Adding a tag answers null on success. An answer with no `ok` at all makes `at` throw,
          // which the handler below turns into this instance's fault.
          if (answer.at("ok") != nullptr) faults[i] += answer.dump() + "\n";
        }
      } catch (const std::exception& e) {
        // An exception that left the thread's function would end the whole test program.
        faults[i] = e.what();
      }
    });
  }
  // The faults may be read only after every thread has ended.
  for (auto& instance : instances) instance.join();
  for (const auto& fault : faults) EXPECT_EQ(fault, "");
  const Json stored = ask("ai_get_tag_files");
  std::vector<std::string> lost;
  // Collecting the missing tags first lets a failure name all of them at once.
  for (const auto& [tag, paths] : expected.items()) {
    if (!stored.contains(tag) || stored[tag] != paths) lost.push_back(tag);
  }
  EXPECT_EQ(lost, std::vector<std::string>{});
}

}  // namespace
